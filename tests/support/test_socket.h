// Plain blocking client sockets for the server tests, on every platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sockets.h"

namespace mavelo::testing {

using TestSocket = platform::Socket;  // -1 (kNoSocket) when there is none

// A socket connected to 127.0.0.1:port, or -1 when refused; a receive window given
// (set before connecting) makes a slow reader.
[[nodiscard]] TestSocket connect_to(std::uint16_t port, int receive_window = 0);

// The same from the local address `source` (any of 127.0.0.0/8 reaches this machine).
[[nodiscard]] TestSocket connect_from(const char* source, std::uint16_t port);

// How long a read may wait for the next bytes.
void set_read_timeout(TestSocket socket, std::chrono::milliseconds limit);

// One blocking read: the byte count, or 0 at the end, on a timeout or an error.
[[nodiscard]] std::size_t receive_some(TestSocket socket, char* into, std::size_t size);

// Everything the server sends before it closes (or falls silent for five seconds).
[[nodiscard]] std::string read_all(TestSocket socket);

// Sends as much of `bytes` as the connection takes; false when it failed part-way.
bool send_all(TestSocket socket, std::string_view bytes);

void close_test_socket(TestSocket socket);

// A port that was free a moment ago.
[[nodiscard]] std::uint16_t free_port();

// A socket listening on `port`, to make it busy; -1 when the port could not be taken.
[[nodiscard]] TestSocket listen_blocker(std::uint16_t port);

// Threads of this process, as the system counts them.
[[nodiscard]] int thread_count();

}  // namespace mavelo::testing
