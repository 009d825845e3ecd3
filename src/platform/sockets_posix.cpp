/*
 * Implements sockets.h over POSIX calls plus the Linux accept4 and eventfd. Every socket made here
 * is non-blocking and close-on-exec from creation, so I/O returns WouldBlock instead of waiting
 * and child processes inherit nothing. Each I/O call retries on EINTR, reports EAGAIN or
 * EWOULDBLOCK as WouldBlock and any other error as Failed. A Wakeup is one eventfd serving as both
 * ends, so the loop waits on handle() like on any socket.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <tuple>
#include <vector>

#include "sockets.h"

namespace mavelo::platform {

namespace {

// The descriptors this file hands out are ints, so narrowing the intptr_t back to int is exact.
int fd_of(Socket socket) {
  return static_cast<int>(socket);
}

// Must run right after the failing call, before anything else can overwrite errno.
std::error_code last_error() {
  return {errno, std::system_category()};
}

// The two codes may or may not share a value depending on the system, so both are tested.
bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// The address of `peer` as text; empty when it is neither IPv4 nor IPv6.
std::string address_text(const sockaddr_storage& peer) {
  // Sized for IPv6 text, which also fits any IPv4 text.
  std::array<char, INET6_ADDRSTRLEN> text{};
  const void* raw = nullptr;
  if (peer.ss_family == AF_INET) {
    raw = &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr;
  } else if (peer.ss_family == AF_INET6) {
    raw = &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
  } else {
    return {};
  }
  return ::inet_ntop(peer.ss_family, raw, text.data(), text.size()) != nullptr ? text.data() : "";
}

}  // namespace

Socket listen_tcp(std::uint16_t port, std::error_code& error) {
  // Setting both flags in the socket() call leaves no gap in which another thread's exec could
  // inherit the descriptor.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = last_error();
    return kNoSocket;
  }
  // Here SO_REUSEADDR only lets a restart bind while old connections linger: a port in
  // use by another listener still refuses the bind.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Binds every local interface; with port 0 the kernel picks one, read back later with
  // bound_port.
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    // errno is captured before close(), which could change it.
    error = last_error();
    ::close(fd);
    return kNoSocket;
  }
  error.clear();
  return fd;
}

std::uint16_t bound_port(Socket socket, std::error_code& error) {
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  // Read as sockaddr_in, which matches the IPv4 sockets listen_tcp creates; the port comes back in
  // network order.
  if (::getsockname(fd_of(socket), reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
    error = last_error();
    return 0;
  }
  error.clear();
  return ntohs(bound.sin_port);
}

Socket accept_connection(Socket listener, IoStatus& status, std::string& peer) {
  for (;;) {
    sockaddr_storage from{};
    socklen_t from_size = sizeof from;
    const int fd = ::accept4(fd_of(listener), reinterpret_cast<sockaddr*>(&from), &from_size,
                             SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      status = IoStatus::Done;
      peer = address_text(from);
      return fd;
    }
    // ECONNABORTED means a client gave up while queued, so the next waiting connection is tried
    // rather than reporting a failure.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    status = would_block(errno) ? IoStatus::WouldBlock : IoStatus::Failed;
    return kNoSocket;
  }
}

IoResult send_some(Socket socket, std::string_view bytes) {
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, reported as Failed, instead of a
    // SIGPIPE that ends the process by default.
    const ssize_t n = ::send(fd_of(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // The count may be below bytes.size(); the caller keeps the rest for a later call.
    if (n >= 0) return {IoStatus::Done, static_cast<std::size_t>(n)};
    if (errno == EINTR) continue;
    return {would_block(errno) ? IoStatus::WouldBlock : IoStatus::Failed, 0};
  }
}

IoResult receive_some(Socket socket, std::span<char> into) {
  for (;;) {
    const ssize_t n = ::recv(fd_of(socket), into.data(), into.size(), 0);
    if (n > 0) return {IoStatus::Done, static_cast<std::size_t>(n)};
    // recv also returns 0 for an empty span, so callers pass room for at least one byte or get
    // Closed.
    if (n == 0) return {IoStatus::Closed, 0};
    if (errno == EINTR) continue;
    return {would_block(errno) ? IoStatus::WouldBlock : IoStatus::Failed, 0};
  }
}

bool has_input_waiting(Socket socket) {
  char next = 0;
  // MSG_DONTWAIT keeps the peek from blocking; an error, end of stream or no data all give false,
  // and the byte stays queued.
  return ::recv(fd_of(socket), &next, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void stop_sending(Socket socket) {
  ::shutdown(fd_of(socket), SHUT_WR);
}

void drop_unsent_on_close(Socket socket) {
  // Linger on with a zero timeout: close() then resets the connection and discards queued data.
  const linger now{1, 0};
  ::setsockopt(fd_of(socket), SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

void close_socket(Socket socket) {
  // kNoSocket is skipped, so a handle that was never opened may be passed.
  if (socket != kNoSocket) ::close(fd_of(socket));
}

bool wait_ready(std::span<PollItem> items, int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(items.size());
  for (const PollItem& item : items) {
    short events = 0;
    if ((item.want & kWantRead) != 0) events |= POLLIN;
    if ((item.want & kWantWrite) != 0) events |= POLLOUT;
    // poll skips entries with a negative fd, which keeps fds and items aligned by index; an entry
    // with no events still reports POLLERR and POLLHUP.
    fds.push_back({item.socket == kNoSocket ? -1 : fd_of(item.socket), events, 0});
  }
  const int result = ::poll(fds.data(), fds.size(), timeout_ms);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Every item is rewritten: a timeout (0) or an error makes all false, and revents also carries
    // POLLERR, POLLHUP and POLLNVAL, so a failed socket counts as ready.
    items[i].ready = result > 0 && fds[i].revents != 0;
  }
  // errno is read only when poll returned -1; a signal counts as a wait that ended with nothing
  // ready.
  return result >= 0 || errno == EINTR;
}

Wakeup::Wakeup() {
  // Writes add to the eventfd counter, which stays readable while non-zero; if eventfd fails both
  // ends hold -1, the value of kNoSocket.
  read_end_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  write_end_ = read_end_;
}

Wakeup::~Wakeup() {
  // write_end_ is the same descriptor, so it is closed once.
  close_socket(read_end_);
}

void Wakeup::signal() const {
  const std::uint64_t one = 1;
  // Adding 1 makes the handle readable; a failed write is dropped.
  std::ignore = ::write(fd_of(write_end_), &one, sizeof one);
}

void Wakeup::clear() const {
  std::uint64_t count = 0;
  // One 8-byte read returns the whole count and resets it to zero, so any number of signals is
  // cleared at once.
  std::ignore = ::read(fd_of(read_end_), &count, sizeof count);
}

std::string local_address_toward(const std::string& ipv4, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  std::string result;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  std::array<char, INET_ADDRSTRLEN> text{};
  // Connecting a UDP socket only picks a route and a source address: nothing is sent.
  if (::inet_pton(AF_INET, ipv4.c_str(), &target.sin_addr) == 1 &&
      ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
      local.sin_family == AF_INET &&
      ::inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size()) != nullptr) {
    result = text.data();
  }
  ::close(fd);
  // Empty when ipv4 is not dotted text or no route leads there.
  return result;
}

bool parse_ipv4(const std::string& text, std::uint32_t& host_order) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  host_order = ntohl(parsed.s_addr);
  return true;
}

}  // namespace mavelo::platform
