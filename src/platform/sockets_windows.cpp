// Winsock 2. Socket handles are kept in the platform-neutral width; Winsock is started
// once, on first use, and stays up for the life of the process.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <mutex>
#include <vector>

#include "sockets.h"

namespace mavelo::platform {

namespace {

// Called by each function that can be a process's first Winsock use; call_once limits racing first
// callers to one startup.
void start_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// SOCKET is an unsigned pointer-sized integer, so Socket's intptr_t carries it without loss.
SOCKET handle_of(Socket socket) {
  return static_cast<SOCKET>(socket);
}

Socket socket_of(SOCKET handle) {
  return handle == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(handle);
}

// Winsock reports errors through WSAGetLastError, not errno.
std::error_code last_error() {
  return {WSAGetLastError(), std::system_category()};
}

bool make_non_blocking(SOCKET handle) {
  u_long on = 1;
  // FIONBIO with a non-zero value turns non-blocking mode on; false when the call fails.
  return ioctlsocket(handle, FIONBIO, &on) == 0;
}

// A connected pair of loopback TCP sockets, for the wake-up: Winsock polls sockets only.
bool connected_pair(SOCKET& reader, SOCKET& writer) {
  std::error_code error;
  // The listener binds every interface on a free port, and the writer connects to that port over
  // loopback.
  const Socket listener = listen_tcp(0, error);
  if (listener == kNoSocket) return false;
  const std::uint16_t port = bound_port(listener, error);
  writer = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // The writer is still blocking here, so connect() returns once the handshake is complete and the
  // connection waits in the listener's queue.
  bool ok = port != 0 && writer != INVALID_SOCKET &&
            ::connect(writer, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  reader = INVALID_SOCKET;
  if (ok) {
    // The listener is non-blocking: the connection is already queued after connect().
    fd_set set;
    FD_ZERO(&set);
    FD_SET(handle_of(listener), &set);
    timeval limit{5, 0};
    // The 5-second limit keeps construction from hanging when no connection arrives; Winsock
    // ignores select's first argument.
    ok = ::select(0, &set, nullptr, nullptr, &limit) == 1;
    sockaddr_in peer{};
    int peer_len = sizeof peer;
    if (ok) reader = ::accept(handle_of(listener), reinterpret_cast<sockaddr*>(&peer), &peer_len);
    // Only our own connection is taken: another program could have connected first.
    sockaddr_in mine{};
    int mine_len = sizeof mine;
    // Both ports are compared in network order, so no conversion is needed.
    ok = ok && reader != INVALID_SOCKET &&
         ::getsockname(writer, reinterpret_cast<sockaddr*>(&mine), &mine_len) == 0 &&
         mine.sin_port == peer.sin_port && make_non_blocking(reader) && make_non_blocking(writer);
  }
  // The listener is closed in every case; only the connected pair survives.
  close_socket(listener);
  if (!ok) {
    if (writer != INVALID_SOCKET) ::closesocket(writer);
    if (reader != INVALID_SOCKET) ::closesocket(reader);
    // On failure both ends come back INVALID_SOCKET, so Wakeup keeps kNoSocket.
    reader = writer = INVALID_SOCKET;
  }
  return ok;
}

// The address of `peer` as text; empty when it is neither IPv4 nor IPv6.
std::string address_text(const sockaddr_storage& peer) {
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
  start_winsock();
  const SOCKET handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (handle == INVALID_SOCKET) {
    error = last_error();
    return kNoSocket;
  }
  // Without it, Windows lets another program bind the same port and take connections.
  const BOOL exclusive = TRUE;
  ::setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
  ::SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(port);
  // Non-blocking mode is set after listen(); accept is the first call it affects.
  if (::bind(handle, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(handle, SOMAXCONN) != 0 || !make_non_blocking(handle)) {
    // The error is captured before closesocket, which could replace it.
    error = last_error();
    ::closesocket(handle);
    return kNoSocket;
  }
  error.clear();
  return socket_of(handle);
}

std::uint16_t bound_port(Socket socket, std::error_code& error) {
  sockaddr_in bound{};
  int len = sizeof bound;
  if (::getsockname(handle_of(socket), reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
    error = last_error();
    return 0;
  }
  error.clear();
  return ntohs(bound.sin_port);
}

Socket accept_connection(Socket listener, IoStatus& status, std::string& peer) {
  for (;;) {
    sockaddr_storage from{};
    int from_size = sizeof from;
    const SOCKET handle =
        ::accept(handle_of(listener), reinterpret_cast<sockaddr*>(&from), &from_size);
    if (handle != INVALID_SOCKET) {
      ::SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
      // A socket that cannot be made non-blocking is closed and the next waiting connection tried,
      // since callers rely on non-blocking sockets.
      if (!make_non_blocking(handle)) {
        ::closesocket(handle);
        continue;
      }
      status = IoStatus::Done;
      peer = address_text(from);
      return socket_of(handle);
    }
    const int error = WSAGetLastError();
    // WSAECONNRESET means the client reset before being taken; the next connection is tried.
    if (error == WSAEINTR || error == WSAECONNRESET) continue;
    status = error == WSAEWOULDBLOCK ? IoStatus::WouldBlock : IoStatus::Failed;
    return kNoSocket;
  }
}

IoResult send_some(Socket socket, std::string_view bytes) {
  // One call moves at most INT_MAX bytes; the caller sends the rest next time.
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1U << 30U));
  const int n = ::send(handle_of(socket), bytes.data(), size, 0);
  if (n >= 0) return {IoStatus::Done, static_cast<std::size_t>(n)};
  // WSAEWOULDBLOCK is Winsock's form of EAGAIN; any other error is Failed, with no retry on
  // interruption.
  return {WSAGetLastError() == WSAEWOULDBLOCK ? IoStatus::WouldBlock : IoStatus::Failed, 0};
}

IoResult receive_some(Socket socket, std::span<char> into) {
  // Same 2^30 cap as send_some: a larger span is filled only partly, and the count says how much.
  const int size = static_cast<int>(std::min<std::size_t>(into.size(), 1U << 30U));
  const int n = ::recv(handle_of(socket), into.data(), size, 0);
  if (n > 0) return {IoStatus::Done, static_cast<std::size_t>(n)};
  if (n == 0) return {IoStatus::Closed, 0};
  return {WSAGetLastError() == WSAEWOULDBLOCK ? IoStatus::WouldBlock : IoStatus::Failed, 0};
}

bool has_input_waiting(Socket socket) {
  // The socket is non-blocking, so a peek never waits.
  char next = 0;
  return ::recv(handle_of(socket), &next, 1, MSG_PEEK) > 0;
}

void stop_sending(Socket socket) {
  ::shutdown(handle_of(socket), SD_SEND);
}

void drop_unsent_on_close(Socket socket) {
  // Linger on with a zero timeout: closesocket then resets the connection and drops unsent data.
  const linger now{1, 0};
  ::setsockopt(handle_of(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now),
               sizeof now);
}

void close_socket(Socket socket) {
  if (socket != kNoSocket) ::closesocket(handle_of(socket));
}

bool wait_ready(std::span<PollItem> items, int timeout_ms) {
  // WSAPoll refuses entries without events; those are left out and never ready.
  std::vector<WSAPOLLFD> fds;
  std::vector<std::size_t> index;
  fds.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // ready is cleared first, so an item left out of the poll reads false.
    items[i].ready = false;
    short events = 0;
    // POLLRDNORM covers ordinary data and a pending connection on a listener; POLLWRNORM covers
    // room to send.
    if ((items[i].want & kWantRead) != 0) events |= POLLRDNORM;
    if ((items[i].want & kWantWrite) != 0) events |= POLLWRNORM;
    if (items[i].socket == kNoSocket || events == 0) continue;
    fds.push_back({handle_of(items[i].socket), events, 0});
    index.push_back(i);
  }
  // With nothing to poll, the call only sleeps for the timeout, without end for -1, so the
  // caller's loop keeps its pacing.
  if (fds.empty()) {
    ::Sleep(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    return true;
  }
  const int result = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms);
  // An interrupted wait counts as success with nothing ready.
  if (result < 0) return WSAGetLastError() == WSAEINTR;
  // index maps each polled entry back to its item; POLLERR, POLLHUP and POLLNVAL in revents also
  // count as ready.
  for (std::size_t k = 0; k < fds.size(); ++k) items[index[k]].ready = fds[k].revents != 0;
  return true;
}

Wakeup::Wakeup() {
  start_winsock();
  SOCKET reader = INVALID_SOCKET;
  SOCKET writer = INVALID_SOCKET;
  // When the pair cannot be made, both ends stay kNoSocket and signal and clear do nothing.
  if (connected_pair(reader, writer)) {
    read_end_ = socket_of(reader);
    write_end_ = socket_of(writer);
  }
}

Wakeup::~Wakeup() {
  close_socket(read_end_);
  // Unlike the eventfd case, the two ends are separate sockets, so each is closed.
  close_socket(write_end_);
}

void Wakeup::signal() const {
  const char one = 1;
  // One byte per signal; if the send buffer is full the send fails, but the unread bytes already
  // keep the read end ready.
  if (write_end_ != kNoSocket) ::send(handle_of(write_end_), &one, 1, 0);
}

void Wakeup::clear() const {
  std::array<char, 256> sink{};
  // Reads until recv returns 0 or an error such as WSAEWOULDBLOCK, draining every byte that any
  // number of signals left.
  while (read_end_ != kNoSocket &&
         ::recv(handle_of(read_end_), sink.data(), static_cast<int>(sink.size()), 0) > 0) {
  }
}

std::string local_address_toward(const std::string& ipv4, std::uint16_t port) {
  start_winsock();
  const SOCKET handle = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (handle == INVALID_SOCKET) return {};
  std::string result;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  sockaddr_in local{};
  int len = sizeof local;
  std::array<char, INET_ADDRSTRLEN> text{};
  // Connecting a UDP socket only picks a route and a source address: nothing is sent.
  if (::inet_pton(AF_INET, ipv4.c_str(), &target.sin_addr) == 1 &&
      ::connect(handle, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
      ::getsockname(handle, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
      local.sin_family == AF_INET &&
      ::inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size()) != nullptr) {
    // Reached only when every step succeeded; connect bound the socket implicitly, so getsockname
    // gives the source address chosen for the route.
    result = text.data();
  }
  ::closesocket(handle);
  return result;
}

bool parse_ipv4(const std::string& text, std::uint32_t& host_order) {
  // Started because this may be the process's first Winsock call.
  start_winsock();
  in_addr parsed{};
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  host_order = ntohl(parsed.s_addr);
  return true;
}

}  // namespace mavelo::platform
