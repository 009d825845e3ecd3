// Reading one request from a connected socket and writing the answer, with the
// limits that keep a slow or hostile client from holding a thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "http_request.h"

namespace mavelo::lan {

// Silence allowed on one read or write.
inline constexpr std::chrono::milliseconds kIoTimeout{5000};
// Time allowed for reading a whole request, however the client paces its bytes.
inline constexpr std::chrono::milliseconds kRequestReadDeadline{20000};

struct ReadLimits {
  std::chrono::milliseconds io_timeout = kIoTimeout;
  std::chrono::milliseconds deadline = kRequestReadDeadline;
};

struct ReadRequest {
  HttpRequest request;
  bool input_left = false;  // the client sent more than was read (e.g. a body over the cap)
};

// Nullopt when the connection must be closed without an answer: no complete header
// block within the limit, no method or target, the peer closed or failed, or the
// overall deadline passed.
[[nodiscard]] std::optional<ReadRequest> read_request(int fd, const ReadLimits& limits);

// Writes all of `bytes`; errors are ignored.
void write_all(int fd, std::string_view bytes);

// Ends the connection; when input is left unread it is drained briefly first so that
// the client receives the answer instead of a reset.
void close_connection(int fd, bool input_left);

}  // namespace mavelo::lan
