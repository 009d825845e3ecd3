// POSIX opener: xdg-open started with posix_spawn and an argument vector.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "open_external.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX global

namespace mavelo::platform {

namespace {

class SpawnSetup {
 public:
  SpawnSetup() {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    ok_ = posix_spawnattr_init(&attributes_) == 0 && ok_;
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  SpawnSetup(SpawnSetup&&) = delete;
  SpawnSetup& operator=(SpawnSetup&&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }

  // A new session (no controlling terminal) and the three standard streams on /dev/null.
  int prepare() {
    if (!ok_) return ENOMEM;
    if (const int rc = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID); rc != 0) {
      return rc;
    }
    if (const int rc =
            posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        rc != 0) {
      return rc;
    }
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      if (const int rc = posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", O_WRONLY, 0);
          rc != 0) {
        return rc;
      }
    }
    return 0;
  }

  [[nodiscard]] const posix_spawn_file_actions_t* actions() const { return &actions_; }
  [[nodiscard]] const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool ok_ = false;
};

}  // namespace

std::error_code start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::make_error_code(std::errc::invalid_argument);
  SpawnSetup setup;
  if (const int rc = setup.prepare(); rc != 0) return {rc, std::generic_category()};

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));  // NOLINT
  args.push_back(nullptr);

  pid_t pid = 0;
  const int rc =
      posix_spawnp(&pid, args.front(), setup.actions(), setup.attributes(), args.data(), environ);
  if (rc != 0) return {rc, std::generic_category()};

  // Collect the child's exit status so that it does not linger as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::error_code open_with_default_program(const std::string& target) {
  return start_detached({"xdg-open", target});
}

}  // namespace mavelo::platform
