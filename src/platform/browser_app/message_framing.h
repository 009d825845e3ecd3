// The browser's debugging pipe carries JSON messages, each followed by one NUL byte.
// The framer cuts the incoming byte stream into whole messages.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace mavelo::platform::browser_app {

// Largest message accepted from the pipe: a saved backup travels as base64 in one call.
inline constexpr std::size_t kMaxPipeMessage = std::size_t{1} << 30;

class MessageFramer {
 public:
  explicit MessageFramer(std::size_t max_message = kMaxPipeMessage) : max_message_(max_message) {}

  // Appends bytes read from the pipe. False once a message has grown past the limit
  // without its terminator: the stream cannot be trusted any more.
  bool feed(std::string_view bytes);

  // The oldest complete message, without its terminator.
  [[nodiscard]] std::optional<std::string> next();

 private:
  std::size_t max_message_;
  std::string partial_;
  std::deque<std::string> ready_;
};

// One message as it is written to the pipe.
[[nodiscard]] std::string frame_message(std::string_view json);

}  // namespace mavelo::platform::browser_app
