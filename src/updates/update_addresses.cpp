/*
 * Decides whether a URL may be fetched by the update commands. The URL must begin with the https
 * root of the publisher host, in its bare or www form, and contain no blank, control character or
 * backslash. A manifest URL must then continue with one of the two endpoint paths, followed by
 * nothing or a query. A download URL may continue with any path under either root.
 */
#include "update_addresses.h"

#include <algorithm>
#include <array>
#include <string>

#include "identity.h"

namespace mavelo::updates {

namespace {

constexpr std::array<std::string_view, 2> kManifestPaths = {
    "/wp-json/mavelo/v2/update/manifest",
    "/index.php?rest_route=/mavelo/v2/update/manifest",
};

// Blanks, controls and backslashes have no place in an address handed to the network.
bool has_forbidden_character(std::string_view url) {
  return std::any_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes up to 0x20 cover space and every control character. 0x7F is DEL.
    return byte <= 0x20 || byte == 0x7F || c == '\\';
  });
}

std::array<std::string, 2> site_roots() {
  const std::string host = identity::kPublisherHost;
  return {"https://" + host, "https://www." + host};
}

// What follows a manifest endpoint: nothing, or a query.
bool ends_endpoint(std::string_view rest, std::string_view endpoint) {
  if (rest.empty()) return true;
  const bool has_query = endpoint.find('?') != std::string_view::npos;
  // For example, the path-style endpoint accepts "?x=1" after it, and the query-style endpoint
  // accepts "&x=1". A longer path such as "/manifestX" is refused.
  return rest.front() == (has_query ? '&' : '?');
}

}  // namespace

bool is_manifest_address(std::string_view url) {
  if (has_forbidden_character(url)) return false;
  for (const auto& root : site_roots()) {
    if (!url.starts_with(root)) continue;
    const std::string_view path = url.substr(root.size());
    for (const auto endpoint : kManifestPaths) {
      if (path.starts_with(endpoint) && ends_endpoint(path.substr(endpoint.size()), endpoint)) {
        return true;
      }
    }
  }
  return false;
}

bool is_download_address(std::string_view url) {
  if (has_forbidden_character(url)) return false;
  // The root must be followed by "/". A URL where more letters run on after the host name
  // therefore does not match.
  return std::ranges::any_of(
      site_roots(), [url](const std::string& root) { return url.starts_with(root + "/"); });
}

}  // namespace mavelo::updates
