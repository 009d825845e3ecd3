/*
 * The same test socket helpers with Winsock, storing the SOCKET handle in the TestSocket integer.
 * The functions that create a socket first make sure Winsock is started, once per process. Those
 * that take an existing socket rely on that having happened already. Failures give -1 as on POSIX,
 * and thread_count counts this process's threads from a system snapshot.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which must come before windows.h.
#include <windows.h>
// Needs the types of windows.h.
#include <tlhelp32.h>

#include <array>
#include <mutex>

#include "support/test_socket.h"

namespace mavelo::testing {

namespace {

// Casts back to the handle that the connect and listen functions stored.
SOCKET handle_of(TestSocket socket) {
  return static_cast<SOCKET>(socket);
}

// call_once lets the first caller start Winsock 2.2, while every later or concurrent caller waits
// for it and then skips.
void start_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

}  // namespace

// As on POSIX, the receive buffer is set before connect, so a small window holds from the start. A
// failure to create the socket or to connect gives -1.
TestSocket connect_to(std::uint16_t port, int receive_window) {
  start_winsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) return -1;
  if (receive_window > 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receive_window),
                 sizeof receive_window);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::closesocket(fd);
    return -1;
  }
  return static_cast<TestSocket>(fd);
}

// Binding to source picks the loopback address the server sees as the peer; a failed bind or
// connect gives -1.
TestSocket connect_from(const char* source, std::uint16_t port) {
  start_winsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::closesocket(fd);
    return -1;
  }
  return static_cast<TestSocket>(fd);
}

void set_read_timeout(TestSocket socket, std::chrono::milliseconds limit) {
  // Windows takes milliseconds as a DWORD here, not a timeval.
  const auto ms = static_cast<DWORD>(limit.count());
  ::setsockopt(handle_of(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms),
               sizeof ms);
}

// size is narrowed to int for recv; callers here pass small buffers, such as read_all's 8192. A
// closed, timed-out or failed connection all give 0.
std::size_t receive_some(TestSocket socket, char* into, std::size_t size) {
  const int n = ::recv(handle_of(socket), into, static_cast<int>(size), 0);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Ends when the peer closes, five seconds pass with nothing, or recv fails.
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
    // No flag is needed here, since Windows sockets raise no signal on a closed peer. send then
    // returns SOCKET_ERROR, -1, which ends the loop with false.
    const int n = ::send(handle_of(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Negative means no socket, matching the -1 that the connect functions return.
void close_test_socket(TestSocket socket) {
  if (socket >= 0) ::closesocket(handle_of(socket));
}

// Port 0 lets the system choose and getsockname reports it. The socket closes at once, so the port
// stays free only until someone else binds it.
std::uint16_t free_port() {
  start_winsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::closesocket(fd);
  return ntohs(addr.sin_port);
}

// Binds the given port on any address; if it is already taken, bind fails and -1 comes back. A
// backlog of 1 is enough, since the socket only holds the port.
TestSocket listen_blocker(std::uint16_t port) {
  start_winsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
    ::closesocket(fd);
    return -1;
  }
  return static_cast<TestSocket>(fd);
}

int thread_count() {
  // The snapshot lists the threads of every process, and -1 is returned when it cannot be made.
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  const DWORD self = ::GetCurrentProcessId();
  int count = 0;
  THREADENTRY32 entry{};
  // dwSize must be set before Thread32First reads the entry.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot, &entry); more != 0;
       more = ::Thread32Next(snapshot, &entry)) {
    // Only entries owned by this process are counted.
    if (entry.th32OwnerProcessID == self) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

}  // namespace mavelo::testing
