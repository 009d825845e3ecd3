/*
 * Gathers one request in a single buffer: add parses the header block once it is complete and
 * within kMaxHeaderBlock, then waits for content_length body bytes, and take_request moves the
 * parsed head out with its body cut from that buffer.
 */
#include "request_assembly.h"

#include <utility>

namespace mavelo::lan {

RequestAssembly::Progress RequestAssembly::add(std::string_view bytes) {
  buffer_.append(bytes);
  if (!request_) {
    const auto end = header_block_end(buffer_);
    // No end yet but already over the limit: the head can never fit, so reading stops.
    if (!end) return buffer_.size() > kMaxHeaderBlock ? Progress::Malformed : Progress::NeedMore;
    if (*end > kMaxHeaderBlock) return Progress::Malformed;
    request_ = parse_head(std::string_view(buffer_).substr(0, *end));
    if (!request_) return Progress::Malformed;
    head_end_ = *end;
  }
  const std::size_t body = buffer_.size() - head_end_;
  if (body < request_->content_length) return Progress::NeedMore;
  // Extra bytes stay in the buffer but are flagged here and dropped by take_request.
  input_left_ = body > request_->content_length;
  return Progress::Complete;
}

RequestAssembly::Progress RequestAssembly::input_ended() {
  return request_ ? Progress::Complete : Progress::Malformed;
}

HttpRequest RequestAssembly::take_request() {
  HttpRequest request = std::move(*request_);
  // The min covers a short body after input_ended, e.g. 100 declared, 40 arrived: 40 bytes.
  const std::size_t length = std::min(buffer_.size() - head_end_, request.content_length);
  request.body.assign(buffer_, head_end_, length);
  buffer_.clear();
  buffer_.shrink_to_fit();
  return request;
}

}  // namespace mavelo::lan
