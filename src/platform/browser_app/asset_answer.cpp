/*
 * Answers the Fetch domain's paused requests. The URL must lie under the window's own origin; its
 * path, with the query and fragment dropped, is looked up in the context's asset table, and the
 * body goes back base64-encoded with fixed headers. A foreign URL fails with BlockedByClient and
 * an unknown path with FileNotFound.
 */
#include "asset_answer.h"

#include <array>
#include <cstdint>

namespace mavelo::platform::browser_app {

using Json = nlohmann::json;

std::string window_origin(const AppContext& context) {
  return "https://" + context.uri_host + ".localhost";
}

std::string base64_encode(std::string_view bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every started group of three bytes: 2 bytes reserve (2 + 2) / 3 * 4 = 4.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Whole three-byte groups first; the loop leaves 0, 1 or 2 bytes for the padded tail.
  for (; i + 2 < bytes.size(); i += 3) {
    const auto n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8U |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
    out.push_back(kAlphabet[(n >> 18U) & 63U]);
    out.push_back(kAlphabet[(n >> 12U) & 63U]);
    out.push_back(kAlphabet[(n >> 6U) & 63U]);
    out.push_back(kAlphabet[n & 63U]);
  }
  // Tail example: "Ma" (0x4D 0x61) gives n = 0x4D6100 and the text "TWE=", while "M" alone gives
  // "TQ==".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U;
    if (rest == 2) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8U;
    out.push_back(kAlphabet[(n >> 18U) & 63U]);
    out.push_back(kAlphabet[(n >> 12U) & 63U]);
    out.push_back(rest == 2 ? kAlphabet[(n >> 6U) & 63U] : '=');
    out.push_back('=');
  }
  return out;
}

namespace {

ProtocolCall fail(const std::string& request_id, const char* reason) {
  return {"Fetch.failRequest", Json{{"requestId", request_id}, {"errorReason", reason}}};
}

// The path part of a URL of the window's origin: no query, no fragment.
std::string request_path(const std::string& url, const std::string& origin) {
  // The caller has already checked that url starts with origin, so the substring drops exactly the
  // origin.
  std::string rest = url.substr(origin.size());
  const auto cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  return rest.empty() ? "/" : rest;
}

}  // namespace

ProtocolCall answer_paused_request(const AppContext& context, const Json& params) {
  const std::string request_id = params.value("requestId", "");
  // A missing or non-object request leaves url empty, which the origin check below refuses.
  const Json& request = params.contains("request") ? params["request"] : Json::object();
  const std::string url = request.is_object() ? request.value("url", "") : "";
  const std::string origin = window_origin(context);
  const bool own = url.size() > origin.size() && url.rfind(origin, 0) == 0 &&
                   (url[origin.size()] == '/' || url[origin.size()] == '?');
  if (!own) return fail(request_id, "BlockedByClient");

  auto asset = context.assets->resolve(request_path(url, origin));
  if (!asset) return fail(request_id, "FileNotFound");

  Json headers = Json::array({Json{{"name", "Content-Type"}, {"value", asset->content_type}},
                              Json{{"name", "Cache-Control"}, {"value", "no-store"}}});
  // rfind at position 0 tests for a prefix, so "text/html; charset=utf-8" also gets the policy.
  if (asset->content_type.rfind("text/html", 0) == 0) {
    headers.push_back(
        Json{{"name", "Content-Security-Policy"}, {"value", context.content_security_policy}});
  }
  return {"Fetch.fulfillRequest", Json{{"requestId", request_id},
                                       {"responseCode", 200},
                                       {"responseHeaders", std::move(headers)},
                                       {"body", base64_encode(asset->body)}}};
}

}  // namespace mavelo::platform::browser_app
