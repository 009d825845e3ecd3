// Responses of the sharing server: status line, a few headers, the body.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace mavelo::lan {

inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kTextType = "text/plain";

// How long a client may keep a response. The page and the API are never kept: they change
// with every write. A file whose name carries its content's hash never changes under that
// name, so a phone keeps it for a year and asks for it again only under a new name.
enum class Caching { NoStore, Immutable };

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string etag;  // sent as ETag when not empty
  Caching caching = Caching::NoStore;
  bool gzip = false;          // the body is gzip-compressed (Content-Encoding: gzip)
  bool vary_on_gzip = false;  // the same path is also served uncompressed to other clients
};

[[nodiscard]] std::string_view reason_phrase(int status);

// The bytes sent on the wire: status line, Content-Type, Content-Length, Cache-Control,
// Content-Encoding and Vary when the body is or may be compressed, ETag when the response
// has one, Connection, empty line, body. Nothing else. With `keep_alive_seconds` above
// zero the connection is kept, "Keep-Alive: timeout=" telling the client how long it
// stays open idle; otherwise "Connection: close".
[[nodiscard]] std::string serialize(const HttpResponse& response, int keep_alive_seconds = 0);

[[nodiscard]] HttpResponse json_response(int status, const nlohmann::json& body);
[[nodiscard]] HttpResponse text_response(int status, std::string body);

// {"ok":false,"erreur":message}
[[nodiscard]] HttpResponse refusal(int status, std::string_view message);

}  // namespace mavelo::lan
