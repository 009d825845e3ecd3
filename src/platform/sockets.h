// TCP and UDP over IPv4 as the sharing server uses them: non-blocking sockets, one
// readiness wait over many of them, and a wake-up another thread can signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace mavelo::platform {

// A socket handle, the same width on every platform; kNoSocket is never a socket.
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

enum class IoStatus {
  Done,        // bytes moved (or a connection accepted)
  WouldBlock,  // nothing possible now: wait for readiness
  Closed,      // the peer closed its side (receive only)
  Failed,      // the connection failed; close it
};

struct IoResult {
  IoStatus status = IoStatus::Failed;
  std::size_t bytes = 0;
};

// A TCP socket listening on 0.0.0.0:`port` (0: a free port chosen by the system),
// non-blocking and bound for this process alone. kNoSocket with `error` set on failure.
[[nodiscard]] Socket listen_tcp(std::uint16_t port, std::error_code& error);

// The local port `socket` is bound to; 0 with `error` set on failure.
[[nodiscard]] std::uint16_t bound_port(Socket socket, std::error_code& error);

// Takes one waiting connection as a non-blocking socket, and the client's address as text
// ("192.168.1.20"; empty when it is neither IPv4 nor IPv6). kNoSocket with WouldBlock when
// none waits, with Failed when accepting failed for another reason.
[[nodiscard]] Socket accept_connection(Socket listener, IoStatus& status, std::string& peer);

[[nodiscard]] IoResult send_some(Socket socket, std::string_view bytes);
[[nodiscard]] IoResult receive_some(Socket socket, std::span<char> into);

// Whether at least one byte can be read now without waiting.
[[nodiscard]] bool has_input_waiting(Socket socket);

// Ends the sending side; the peer reads the end of the stream.
void stop_sending(Socket socket);

// Makes the next close drop what the system still holds to send (an abortive close).
void drop_unsent_on_close(Socket socket);

void close_socket(Socket socket);

// Readiness waited for on one socket.
inline constexpr unsigned kWantRead = 1U;
inline constexpr unsigned kWantWrite = 2U;

struct PollItem {
  Socket socket = kNoSocket;  // kNoSocket: skipped
  unsigned want = 0;          // 0: only a failure or a hang-up is reported, where the system can
  bool ready = false;         // set when what was wanted is possible, or the socket failed
};

// Waits until one item is ready or `timeout_ms` has passed (-1: no limit). False when the
// wait itself failed (an interruption is not a failure).
bool wait_ready(std::span<PollItem> items, int timeout_ms);

// A handle a poll loop waits on, that any thread can signal to wake that loop.
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  [[nodiscard]] Socket handle() const { return read_end_; }
  void signal() const;
  // Clears pending signals; called by the loop when the handle was ready.
  void clear() const;

 private:
  Socket read_end_ = kNoSocket;
  Socket write_end_ = kNoSocket;
};

// The IPv4 address of this machine that a datagram socket connected toward
// `ipv4`:`port` would send from, as text; empty on failure. Nothing is sent.
[[nodiscard]] std::string local_address_toward(const std::string& ipv4, std::uint16_t port);

// Parses dotted IPv4 text; false when it is not one.
[[nodiscard]] bool parse_ipv4(const std::string& text, std::uint32_t& host_order);

}  // namespace mavelo::platform
