/*
 * Builds HTTP/1.1 response bytes and the usual JSON or text responses. serialize writes a fixed
 * set of headers from the HttpResponse fields and chooses keep-alive or close from the idle
 * timeout it is given.
 */
#include "http_response.h"

#include "json_text.h"

namespace mavelo::lan {

// A status missing from this list still goes out with its own number, but with the phrase
// "Internal Server Error".
std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
  }
}

std::string serialize(const HttpResponse& response, int keep_alive_seconds) {
  std::string out;
  // 160 bytes are reserved ahead of the body for the status line and headers, so the usual headers
  // fit without growing the string again.
  out.reserve(160 + response.body.size());
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += reason_phrase(response.status);
  out += "\r\nContent-Type: ";
  out += response.content_type;
  out += "\r\nContent-Length: ";
  out += std::to_string(response.body.size());
  out += response.caching == Caching::Immutable
             ? "\r\nCache-Control: public, max-age=31536000, immutable"
             : "\r\nCache-Control: no-store";
  if (response.gzip) out += "\r\nContent-Encoding: gzip";
  if (response.gzip || response.vary_on_gzip) out += "\r\nVary: Accept-Encoding";
  if (!response.etag.empty()) {
    out += "\r\nETag: ";
    out += response.etag;
  }
  if (keep_alive_seconds > 0) {
    out += "\r\nConnection: keep-alive\r\nKeep-Alive: timeout=";
    out += std::to_string(keep_alive_seconds);
  } else {
    out += "\r\nConnection: close";
  }
  out += "\r\n\r\n";
  out += response.body;
  return out;
}

HttpResponse json_response(int status, const nlohmann::json& body) {
  // The fields not named here keep their defaults: no ETag, NoStore caching, and no gzip.
  return HttpResponse{status, std::string(kJsonType), json_text(body), {}};
}

HttpResponse text_response(int status, std::string body) {
  return HttpResponse{status, std::string(kTextType), std::move(body), {}};
}

HttpResponse refusal(int status, std::string_view message) {
  return json_response(status, nlohmann::json{{"ok", false}, {"erreur", message}});
}

}  // namespace mavelo::lan
