/*
 * Reads one HTTP request from a connected socket, writes the response and closes the socket.
 * read_request sets socket timeouts, gathers chunks until the header block ends, parses it, then
 * reads the body up to Content-Length, all within one overall deadline. It reports whether unread
 * input remains, and close_connection uses that to drain the socket before closing.
 */
#include "connection_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace mavelo::lan {

namespace {

using SteadyClock = std::chrono::steady_clock;

// After the response at most 200 ms and 256 KiB of further input are read and discarded.
constexpr std::chrono::milliseconds kDrainTime{200};
constexpr std::size_t kDrainBytes = std::size_t{256} * 1024;

enum class ChunkResult { Data, Closed, Failed };

// Waits for data within min(io_timeout, time left) and appends one chunk.
ChunkResult read_chunk(int fd, std::string& buffer, std::chrono::milliseconds io_timeout,
                       SteadyClock::time_point deadline) {
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return ChunkResult::Failed;
    pollfd pfd{fd, POLLIN, 0};
    // The wait is the shorter of io_timeout and the time left: with io_timeout 5000 ms and 1200 ms
    // left, poll waits 1200 ms.
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::min(left, io_timeout).count()));
    // An interrupted call loops back and recomputes the time left, so signals never stretch the
    // deadline.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ChunkResult::Failed;
    std::array<char, kReadChunk> chunk{};
    const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return ChunkResult::Closed;
    if (n < 0) return ChunkResult::Failed;
    buffer.append(chunk.data(), static_cast<std::size_t>(n));
    return ChunkResult::Data;
  }
}

}  // namespace

std::optional<ReadRequest> read_request(int fd, const ReadLimits& limits) {
  const auto deadline = SteadyClock::now() + limits.deadline;
  timeval tv{};
  // Example: an io_timeout of 2500 ms gives 2 s and 500000 µs.
  tv.tv_sec = static_cast<time_t>(limits.io_timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((limits.io_timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

  std::string buffer;
  std::optional<std::size_t> head_end;
  // The header end is searched before each read, so a head already buffered does not wait on
  // another read.
  while (!(head_end = header_block_end(buffer))) {
    if (buffer.size() > kMaxHeaderBlock) return std::nullopt;
    if (read_chunk(fd, buffer, limits.io_timeout, deadline) != ChunkResult::Data) {
      return std::nullopt;
    }
  }
  // A head found in the buffer can still end past kMaxHeaderBlock when the last chunk completed
  // it; it is refused too.
  if (*head_end > kMaxHeaderBlock) return std::nullopt;

  auto parsed = parse_head(std::string_view(buffer).substr(0, *head_end));
  if (!parsed) return std::nullopt;
  ReadRequest result{std::move(*parsed), false};
  HttpRequest& request = result.request;
  // Bytes read past the head are the start of the body.
  request.body = buffer.substr(*head_end);
  while (request.body.size() < request.content_length) {
    if (SteadyClock::now() >= deadline) return std::nullopt;
    if (read_chunk(fd, request.body, limits.io_timeout, deadline) != ChunkResult::Data) {
      // A closed or failed read before the deadline keeps the shorter body; only running out of
      // time refuses the request.
      if (SteadyClock::now() >= deadline) return std::nullopt;
      break;  // the peer closed or a read failed: serve what arrived
    }
  }
  // Bytes beyond Content-Length are cut off and flagged, as are bytes already waiting on the
  // socket, found with a zero-timeout poll.
  if (request.body.size() > request.content_length) {
    result.input_left = true;
    request.body.resize(request.content_length);
  } else {
    pollfd pfd{fd, POLLIN, 0};
    result.input_left = ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
  }
  return result;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A failed or zero send ends writing silently; MSG_NOSIGNAL keeps a closed peer from raising
    // SIGPIPE.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void close_connection(int fd, bool input_left) {
  // Closing with unread input pending can make the system reset the connection and lose the
  // response at the peer; shutting the write side first ends the response, then the input is read
  // and discarded within the drain limits.
  if (input_left) {
    ::shutdown(fd, SHUT_WR);
    const auto until = SteadyClock::now() + kDrainTime;
    std::size_t drained = 0;
    std::array<char, kReadChunk> sink{};
    while (drained < kDrainBytes) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
      if (left.count() <= 0) break;
      pollfd pfd{fd, POLLIN, 0};
      if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = ::recv(fd, sink.data(), sink.size(), 0);
      if (n <= 0) break;
      drained += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
}

}  // namespace mavelo::lan
