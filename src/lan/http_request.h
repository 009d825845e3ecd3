// Reading an HTTP/1.1 request: the header block, the request line, the few headers
// the server uses, path decoding and the body length rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lan_limits.h"
#include "utf8_text.h"

namespace mavelo::lan {

// Bytes read from a connection at a time.
inline constexpr std::size_t kReadChunk = std::size_t{4} * 1024;

struct HttpRequest {
  std::string method;          // upper-cased
  std::string path;            // decoded
  std::string query;           // raw text after the first "?"
  std::string bearer;          // empty when absent
  std::string if_none_match;   // the entity tag a client already holds; empty when absent
  std::string client_address;  // the peer's IP address as text; empty when unknown
  bool accepts_gzip = false;   // Accept-Encoding lists gzip with a weight above zero
  // HTTP/1.1 without "Connection: close", or HTTP/1.0 with "Connection: keep-alive".
  bool keep_alive = false;
  std::size_t content_length = 0;
  std::string body;
};

// Offset just past the CR LF CR LF that ends the header block, if present.
[[nodiscard]] std::optional<std::size_t> header_block_end(std::string_view buffer);

// Parses the header block (request line and headers, up to the empty line). Nullopt
// when the request line lacks a method or a target.
[[nodiscard]] std::optional<HttpRequest> parse_head(std::string_view head);

// Whether an Accept-Encoding value accepts gzip ("gzip", "x-gzip" or "*", unless weighted q=0).
[[nodiscard]] bool accepts_gzip(std::string_view accept_encoding);

// "+" becomes a space, "%" and two hex digits become that byte, the rest is kept;
// the result is valid UTF-8 (invalid sequences replaced by U+FFFD).
[[nodiscard]] std::string decode_component(std::string_view text);

// Decimal digits with an optional leading "+"; anything else or an overflow gives 0;
// values above the body cap give the cap.
[[nodiscard]] std::size_t parse_content_length(std::string_view value);

// First parameter of a query text named exactly `name`, decoded; empty when absent.
[[nodiscard]] std::string query_parameter(std::string_view query, std::string_view name);

}  // namespace mavelo::lan
