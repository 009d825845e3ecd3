/*
 * Cuts the pipe's byte stream at each NUL into whole messages, queued oldest first until next()
 * takes them, and frames outgoing JSON the same way.
 */
#include "message_framing.h"

namespace mavelo::platform::browser_app {

bool MessageFramer::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto end = bytes.find('\0');
    if (end == std::string_view::npos) {
      partial_.append(bytes);
      break;
    }
    partial_.append(bytes.substr(0, end));
    ready_.push_back(std::move(partial_));
    partial_.clear();
    bytes.remove_prefix(end + 1);
  }
  // Only the unterminated tail is checked against the limit, so complete messages of any size
  // pass.
  return partial_.size() <= max_message_;
}

std::optional<std::string> MessageFramer::next() {
  if (ready_.empty()) return std::nullopt;
  std::string message = std::move(ready_.front());
  ready_.pop_front();
  return message;
}

std::string frame_message(std::string_view json) {
  std::string out;
  out.reserve(json.size() + 1);
  out.append(json);
  out.push_back('\0');
  return out;
}

}  // namespace mavelo::platform::browser_app
