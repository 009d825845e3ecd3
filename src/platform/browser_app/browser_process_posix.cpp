// POSIX: the browser reads the host's messages on its descriptor 3 and writes its own
// on descriptor 4.
#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigwait and friends
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "browser_process.h"

extern char** environ;  // NOLINT: the process environment, handed to the browser

namespace mavelo::platform::browser_app {

namespace {

// Owns one descriptor, -1 meaning none: a move hands it over, and reset or destruction closes it.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  // Gives up ownership without closing, leaving this Fd empty.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::string system_error_text() {
  return std::strerror(errno);  // NOLINT(concurrency-mt-unsafe): only in start-up paths
}

// Loops because write may accept only part of the bytes; EINTR retries, and any other error
// returns false (a gone reader, once SIGPIPE is ignored).
bool write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Any error other than EINTR reads as end of stream, the same 0 a closed pipe returns.
std::size_t read_fd(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

// A descriptor numbered above the ones the child's pipes take, closed on exec.
Fd high_cloexec(int fd) {
  // The lowest free descriptor at or above 10, so the child's dup2 onto 3 and 4 never overwrites a
  // pipe end it still has to copy; the original descriptor is closed whether or not the copy
  // succeeds.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  if (moved < 0) throw std::runtime_error("tube de pilotage indisponible : " + system_error_text());
  return Fd(moved);
}

class PosixBrowser final : public BrowserProcess {
 public:
  PosixBrowser(pid_t pid, Fd to_browser, Fd from_browser)
      : pid_(pid), to_browser_(std::move(to_browser)), from_browser_(std::move(from_browser)) {}
  // Closing the write pipe first lets the browser read end of stream; it gets ten seconds to exit
  // on its own, then it is killed and waited for up to five more seconds, which also reaps it.
  ~PosixBrowser() override {
    to_browser_.reset();
    if (!exited_ && !wait_for_exit(std::chrono::seconds(10))) {
      kill();
      wait_for_exit(std::chrono::seconds(5));
    }
  }
  PosixBrowser(const PosixBrowser&) = delete;
  PosixBrowser& operator=(const PosixBrowser&) = delete;
  PosixBrowser(PosixBrowser&&) = delete;
  PosixBrowser& operator=(PosixBrowser&&) = delete;

  bool write_all(std::string_view bytes) override { return write_fd(to_browser_.get(), bytes); }
  std::size_t read_some(char* buffer, std::size_t size) override {
    return read_fd(from_browser_.get(), buffer, size);
  }
  void close_writing() override { to_browser_.reset(); }

  // Polls waitpid without blocking every 50 ms; ECHILD means the child was already reaped, which
  // also counts as exited. A zero limit checks exactly once.
  bool wait_for_exit(std::chrono::milliseconds limit) override {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!exited_) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_ || (r < 0 && errno == ECHILD)) {
        exited_ = true;
        break;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  void kill() override {
    // Not signalled once exited_ is set, since the pid then no longer names this child.
    if (!exited_) ::kill(pid_, SIGKILL);
  }

  [[nodiscard]] std::uint32_t process_id() const override {
    return static_cast<std::uint32_t>(pid_);
  }

 private:
  pid_t pid_;
  bool exited_ = false;
  Fd to_browser_;
  Fd from_browser_;
};

// The test runner's pair of descriptors: it reads from in_ and writes to out_, with no process to
// wait for or kill.
class InheritedChannel final : public ByteChannel {
 public:
  InheritedChannel(Fd in, Fd out) : in_(std::move(in)), out_(std::move(out)) {}
  bool write_all(std::string_view bytes) override { return write_fd(out_.get(), bytes); }
  std::size_t read_some(char* buffer, std::size_t size) override {
    return read_fd(in_.get(), buffer, size);
  }
  void close_writing() override { out_.reset(); }

 private:
  Fd in_;
  Fd out_;
};

}  // namespace

// Makes both pipes, moves every end above 10 with close-on-exec, and has the child dup2 the
// browser's read end onto 3 and its write end onto 4, which dup2 leaves inheritable. The host
// keeps the two other ends; its copies of the browser's ends close when down_read and up_write
// leave scope, so each pipe reaches end of stream once its last writer goes.
std::unique_ptr<BrowserProcess> BrowserProcess::start(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args) {
  std::array<int, 2> down{};  // host -> browser
  std::array<int, 2> up{};    // browser -> host
  if (::pipe(down.data()) != 0) {
    throw std::runtime_error("tube de pilotage indisponible : " + system_error_text());
  }
  // If a later step throws, the Fds already made close their descriptors.
  Fd down_read = high_cloexec(down[0]);
  Fd down_write = high_cloexec(down[1]);
  if (::pipe(up.data()) != 0) {
    throw std::runtime_error("tube de pilotage indisponible : " + system_error_text());
  }
  Fd up_read = high_cloexec(up[0]);
  Fd up_write = high_cloexec(up[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, down_read.get(), 3);
  posix_spawn_file_actions_adddup2(&actions, up_write.get(), 4);

  std::vector<std::string> argv_text;
  argv_text.push_back(program.string());
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  // The argv pointers point into argv_text's strings, which must stay alive through the spawn.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv_text[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawn returns its error instead of setting errno, so the code is copied into errno for
    // the message.
    errno = rc;
    throw std::runtime_error("lancement du navigateur impossible : " + system_error_text());
  }
  return std::make_unique<PosixBrowser>(pid, std::move(down_write), std::move(up_read));
}

std::unique_ptr<ByteChannel> inherited_test_channel() {
  // F_GETFD fails on a descriptor that is not open, so both 3 and 4 must exist.
  if (::fcntl(3, F_GETFD) < 0 || ::fcntl(4, F_GETFD) < 0) return nullptr;
  // The copies are made close-on-exec above 10, and 3 and 4 themselves are then closed, so no
  // child inherits the originals.
  Fd in(::fcntl(3, F_DUPFD_CLOEXEC, 10));
  Fd out(::fcntl(4, F_DUPFD_CLOEXEC, 10));
  ::close(3);
  ::close(4);
  // A failed copy leaves -1, which Fd never closes.
  if (in.get() < 0 || out.get() < 0) return nullptr;
  return std::make_unique<InheritedChannel>(std::move(in), std::move(out));
}

namespace {
// Holds the write end of the self-pipe that watch_termination_requests creates; it stays -1 until
// then.
int g_termination_write = -1;  // written by the signal handler, read by the watching thread

// Only write, which is async-signal-safe, runs in the handler; errno is saved and restored so the
// interrupted code never sees it changed.
extern "C" void on_termination_signal(int /*sig*/) {
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = ::write(g_termination_write, &byte, 1);
  errno = saved;
}
}  // namespace

// A self-pipe: the handler writes one byte per signal, and a detached thread reads the bytes and
// calls on_request outside signal context.
void watch_termination_requests(std::function<void()> on_request) {
  std::array<int, 2> fds{};
  // Without a pipe no handlers are installed, and the signals keep their default action.
  if (::pipe(fds.data()) != 0) return;
  Fd read_end = high_cloexec(fds[0]);
  g_termination_write = high_cloexec(fds[1]).release();
  // A writer into a pipe whose reader has gone gets an error, not a signal.
  ::signal(SIGPIPE, SIG_IGN);  // NOLINT(cert-err33-c)
  struct sigaction action {};
  action.sa_handler = on_termination_signal;  // NOLINT(cppcoreguidelines-pro-type-union-access)
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes the system calls a signal interrupts, where the platform allows it.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // The thread lives for the rest of the process and calls on_request once for each byte it reads.
  std::thread([fd = std::move(read_end), on_request = std::move(on_request)] {
    char byte = 0;
    while (read_fd(fd.get(), &byte, 1) == 1) on_request();
  }).detach();
}

}  // namespace mavelo::platform::browser_app
