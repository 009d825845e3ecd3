/*
 * Test client sockets on POSIX, where each socket is the file descriptor itself and -1 means none.
 * Connections always go to 127.0.0.1. Reads block, bounded only by the timeout set_read_timeout
 * puts on the socket, which read_all sets to five seconds. free_port and listen_blocker let tests
 * find a port or hold one busy, and thread_count reads the kernel's count from /proc.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "support/test_socket.h"

namespace mavelo::testing {

namespace {

int fd_of(TestSocket socket) {
  return static_cast<int>(socket);
}

}  // namespace

// The receive buffer is set before connect, so the connection starts with the small window.
TestSocket connect_to(std::uint16_t port, int receive_window) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (receive_window > 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_window, sizeof receive_window);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TestSocket connect_from(const char* source, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Splits the limit into whole seconds and leftover microseconds: 1500 ms gives {1 s, 500000 us}.
void set_read_timeout(TestSocket socket, std::chrono::milliseconds limit) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  timeval tv{static_cast<time_t>(seconds.count()),
             static_cast<suseconds_t>((limit - seconds).count() * 1000)};
  ::setsockopt(fd_of(socket), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// End of stream, timeout and error all become 0, so callers cannot tell them apart.
std::size_t receive_some(TestSocket socket, char* into, std::size_t size) {
  const ssize_t n = ::recv(fd_of(socket), into, size, 0);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Stops at the first 0 from receive_some: the peer closed, five seconds passed with no bytes, or
// recv failed.
std::string read_all(TestSocket socket) {
  set_read_timeout(socket, std::chrono::seconds(5));
  std::string out;
  std::array<char, 8192> buf{};
  while (const std::size_t n = receive_some(socket, buf.data(), buf.size()))
    out.append(buf.data(), n);
  return out;
}

bool send_all(TestSocket socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t n = ::send(fd_of(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void close_test_socket(TestSocket socket) {
  if (socket >= 0) ::close(fd_of(socket));
}

// Binds port 0 on any address so the system chooses, reads the choice back, and closes. Another
// process may take the port before the caller uses it.
std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TestSocket listen_blocker(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A line such as "Threads:\t7" gives 7, since stoi skips the tab. Returns -1 when no such line is
// found.
int thread_count() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return -1;
}

}  // namespace mavelo::testing
