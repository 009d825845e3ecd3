// Responses of the sharing server: status line, the four headers, the body.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace mavelo::lan {

inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kTextType = "text/plain";

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string etag;  // sent as ETag when not empty
};

[[nodiscard]] std::string_view reason_phrase(int status);

// The bytes sent on the wire: status line, Content-Type, Content-Length,
// Cache-Control "no-store", ETag when the response has one, Connection "close", empty
// line, body. Nothing else.
[[nodiscard]] std::string serialize(const HttpResponse& response);

[[nodiscard]] HttpResponse json_response(int status, const nlohmann::json& body);
[[nodiscard]] HttpResponse text_response(int status, std::string body);

// {"ok":false,"erreur":message}
[[nodiscard]] HttpResponse refusal(int status, std::string_view message);

}  // namespace mavelo::lan
