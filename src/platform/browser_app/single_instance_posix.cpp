// POSIX: an advisory lock on a file, and a named pipe (FIFO) beside it on which a
// later start writes one byte.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "single_instance.h"
#include "utf8_text.h"

namespace mavelo::platform::browser_app {

namespace {

std::string system_error_text() {
  return std::strerror(errno);  // NOLINT(concurrency-mt-unsafe): only in start-up paths
}

class PosixInstance final : public SingleInstance {
 public:
  PosixInstance(int lock_fd, int wake_fd) : lock_fd_(lock_fd) {
    std::array<int, 2> stop{};
    if (::pipe2(stop.data(), O_CLOEXEC) != 0) {
      ::close(wake_fd);
      return;
    }
    stop_read_ = stop[0];
    stop_write_ = stop[1];
    watcher_ = std::thread([this, wake_fd, stop_fd = stop_read_] {
      std::array<pollfd, 2> fds{pollfd{wake_fd, POLLIN, 0}, pollfd{stop_fd, POLLIN, 0}};
      for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
          if (errno == EINTR) continue;
          break;
        }
        if ((fds[1].revents & POLLIN) != 0) break;
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) break;  // never spin on a broken pipe
        if ((fds[0].revents & POLLIN) != 0) {
          std::array<char, 64> drain{};
          if (::read(wake_fd, drain.data(), drain.size()) > 0) woken();
        }
      }
      ::close(wake_fd);
    });
  }
  ~PosixInstance() override {
    if (watcher_.joinable()) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(stop_write_, &byte, 1);
      watcher_.join();
    }
    if (stop_read_ >= 0) ::close(stop_read_);
    if (stop_write_ >= 0) ::close(stop_write_);
    ::close(lock_fd_);  // releases the lock
  }
  PosixInstance(const PosixInstance&) = delete;
  PosixInstance& operator=(const PosixInstance&) = delete;
  PosixInstance(PosixInstance&&) = delete;
  PosixInstance& operator=(PosixInstance&&) = delete;

 private:
  int lock_fd_;
  int stop_read_ = -1;
  int stop_write_ = -1;
  std::thread watcher_;
};

// The wake-up channel must be a FIFO: on a regular file (or anything else left at its name)
// poll reports "readable" for ever and the watcher spins. Whatever is there is replaced.
void make_fifo(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISFIFO(info.st_mode)) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
    throw std::runtime_error("verrou de l'application impossible : " + system_error_text());
  }
}

bool is_fifo(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto lock_path = dir / "instance.lock";
  const auto wake_path = dir / "instance.reveil";
  const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) {
    throw std::runtime_error("verrou de l'application impossible : " + system_error_text());
  }
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    // The running instance keeps the pipe open for reading; without a reader the open
    // fails and there is nobody to wake.
    const int wake = ::open(wake_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (wake >= 0 && is_fifo(wake)) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake, &byte, 1);
    }
    if (wake >= 0) ::close(wake);
    return nullptr;
  }
  try {
    make_fifo(wake_path);
  } catch (...) {
    ::close(lock_fd);
    throw;
  }
  // Read and write, so that the pipe never reports an end when a waker closes it.
  const int wake_fd = ::open(wake_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (wake_fd < 0) {
    const std::string error = system_error_text();
    ::close(lock_fd);
    throw std::runtime_error("verrou de l'application impossible : " + error);
  }
  if (!is_fifo(wake_fd)) {
    ::close(wake_fd);
    ::close(lock_fd);
    throw std::runtime_error("verrou de l'application impossible : " + utf8_from_path(wake_path) +
                             " n'est pas un tube nommé");
  }
  return std::make_unique<PosixInstance>(lock_fd, wake_fd);
}

}  // namespace mavelo::platform::browser_app
