// Gathering the bytes of one request as they arrive, without waiting for them: the
// header block up to its limit, then the body up to its declared length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http_request.h"

namespace mavelo::lan {

class RequestAssembly {
 public:
  enum class Progress {
    NeedMore,   // keep reading
    Complete,   // take_request() holds the request
    Malformed,  // close without answering
  };

  // Appends bytes just read.
  Progress add(std::string_view bytes);

  // The peer closed, a read failed, or the peer fell silent: a request whose header
  // block is complete is served with the body that arrived; otherwise it is dropped.
  Progress input_ended();

  [[nodiscard]] bool reading_body() const { return request_.has_value(); }
  // Bytes held for this request.
  [[nodiscard]] std::size_t buffered() const { return buffer_.size(); }
  // The client sent more than the request (for example a body over the cap).
  [[nodiscard]] bool input_left() const { return input_left_; }

  // The complete request, its body cut to the declared length.
  [[nodiscard]] HttpRequest take_request();

 private:
  std::string buffer_;  // the header block, then the body
  std::size_t head_end_ = 0;
  std::optional<HttpRequest> request_;  // once the header block is parsed
  bool input_left_ = false;
};

}  // namespace mavelo::lan
