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

namespace mavelo::platform::browser_app {

namespace {

std::string system_error_text() {
  return std::strerror(errno);  // NOLINT(concurrency-mt-unsafe): only in start-up paths
}

class PosixInstance final : public SingleInstance {
 public:
  PosixInstance(int lock_fd, int wake_fd, std::function<void()> on_wake) : lock_fd_(lock_fd) {
    std::array<int, 2> stop{};
    if (::pipe2(stop.data(), O_CLOEXEC) != 0) {
      ::close(wake_fd);
      return;
    }
    stop_read_ = stop[0];
    stop_write_ = stop[1];
    watcher_ = std::thread([wake_fd, stop_fd = stop_read_, on_wake = std::move(on_wake)] {
      std::array<pollfd, 2> fds{pollfd{wake_fd, POLLIN, 0}, pollfd{stop_fd, POLLIN, 0}};
      for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
          if (errno == EINTR) continue;
          break;
        }
        if ((fds[1].revents & POLLIN) != 0) break;
        if ((fds[0].revents & POLLIN) != 0) {
          std::array<char, 64> drain{};
          if (::read(wake_fd, drain.data(), drain.size()) > 0) on_wake();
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

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::filesystem::path& dir,
                                                        std::function<void()> on_wake) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto lock_path = dir / "instance.lock";
  const auto wake_path = dir / "instance.reveil";
  const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) {
    throw std::runtime_error("verrou de l'application impossible : " + system_error_text());
  }
  if (::mkfifo(wake_path.c_str(), 0600) != 0 && errno != EEXIST) {
    const std::string error = system_error_text();
    ::close(lock_fd);
    throw std::runtime_error("verrou de l'application impossible : " + error);
  }
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    // The running instance keeps the pipe open for reading; without a reader the open
    // fails and there is nobody to wake.
    const int wake = ::open(wake_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (wake >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake, &byte, 1);
      ::close(wake);
    }
    return nullptr;
  }
  // Read and write, so that the pipe never reports an end when a waker closes it.
  const int wake_fd = ::open(wake_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (wake_fd < 0) {
    const std::string error = system_error_text();
    ::close(lock_fd);
    throw std::runtime_error("verrou de l'application impossible : " + error);
  }
  return std::make_unique<PosixInstance>(lock_fd, wake_fd, std::move(on_wake));
}

}  // namespace mavelo::platform::browser_app
