// POSIX opener: xdg-open started with posix_spawn and an argument vector.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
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

// Exit statuses of the opener, told in the user's language. The codes are those of
// xdg-open; any other program's non-zero status gets the generic text.
class OpenerStatusCategory final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "opener-status"; }
  [[nodiscard]] std::string message(int code) const override {
    switch (code) {
      case 1: return "commande d'ouverture mal formée (code 1)";
      case 2: return "fichier introuvable (code 2)";
      case 3: return "aucun programme de ce bureau ne sait ouvrir ce type de fichier (code 3)";
      case 4: return "le programme d'ouverture a échoué (code 4)";
      case kKilled: return "le programme d'ouverture a été interrompu";
      default: return "le programme d'ouverture a échoué (code " + std::to_string(code) + ")";
    }
  }
  static constexpr int kKilled = -1;
};

const std::error_category& opener_status_category() {
  static const OpenerStatusCategory category;
  return category;
}

void reap_in_background(pid_t pid) {
  // Collect the child's exit status so that it does not linger as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  }).detach();
}

std::error_code spawn(const std::vector<std::string>& argv, pid_t& pid) {
  if (argv.empty()) return std::make_error_code(std::errc::invalid_argument);
  SpawnSetup setup;
  if (const int rc = setup.prepare(); rc != 0) return {rc, std::generic_category()};

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));  // NOLINT
  args.push_back(nullptr);

  const int rc =
      posix_spawnp(&pid, args.front(), setup.actions(), setup.attributes(), args.data(), environ);
  if (rc != 0) return {rc, std::generic_category()};
  return {};
}

}  // namespace

std::error_code start_and_check(const std::vector<std::string>& argv,
                                std::chrono::milliseconds patience) {
  pid_t pid = 0;
  if (auto ec = spawn(argv, pid)) return ec;
  constexpr auto kPoll = std::chrono::milliseconds(20);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        return code == 0 ? std::error_code() : std::error_code(code, opener_status_category());
      }
      return {OpenerStatusCategory::kKilled, opener_status_category()};
    }
    if (done == -1 && errno != EINTR) return {errno, std::generic_category()};
    if (std::chrono::steady_clock::now() >= deadline) {
      reap_in_background(pid);  // still running: it took the file over
      return {};
    }
    std::this_thread::sleep_for(kPoll);
  }
}

std::error_code open_file_checked(const std::string& file) {
  // xdg-open answers within moments when nothing can open the file; an opener that is
  // still running after this long has handed the file to a program.
  constexpr auto kPatience = std::chrono::seconds(5);
  return start_and_check({"xdg-open", file}, kPatience);
}

std::error_code start_detached(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  if (auto ec = spawn(argv, pid)) return ec;
  reap_in_background(pid);
  return {};
}

std::error_code open_with_default_program(const std::string& target) {
  return start_detached({"xdg-open", target});
}

}  // namespace mavelo::platform
