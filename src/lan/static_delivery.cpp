/*
 * Answers browser requests for the UI from the embedded asset table. deliver_static sorts a path
 * into page or file. deliver_page serves index.html with the marker tag spliced in, and
 * deliver_asset serves one file, preferring its stored gzip copy when the client takes gzip. Pages
 * are never marked cacheable, while a file found exactly under the hashed-assets folder is marked
 * immutable.
 */
#include "static_delivery.h"

#include <string>

#include "http_request.h"

namespace mavelo::lan {

namespace {

constexpr std::string_view kJoinPage = "/rejoindre-equipe";

// The root, the join page itself and anything below it after a slash count as the page; kJoinPage
// followed directly by another letter does not match here, since the character after the prefix
// must be '/'.
bool is_page_path(std::string_view path) {
  return path == "/" || path == kJoinPage ||
         (path.starts_with(kJoinPage) && path.size() > kJoinPage.size() &&
          path[kJoinPage.size()] == '/');
}

}  // namespace

HttpResponse deliver_static(const AssetTable& assets, std::string_view path, bool accepts_gzip) {
  if (is_page_path(path)) return deliver_page(assets);
  // Only the last segment decides: "/a.b/c" has no dot there and gets the page, while
  // "/assets/app.js" goes to deliver_asset. A page path such as kJoinPage + "/v1.2" is caught
  // above, before this test.
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.find('.') != std::string_view::npos) return deliver_asset(assets, path, accepts_gzip);
  return deliver_page(assets);
}

HttpResponse deliver_page(const AssetTable& assets) {
  const AssetEntry* entry = assets.find("/index.html");
  const auto bytes = entry == nullptr ? std::nullopt : AssetTable::decompress(*entry);
  if (!bytes) return text_response(404, "index.html introuvable");

  std::string page = to_valid_utf8(*bytes);
  constexpr std::string_view kHeadEnd = "</head>";
  // With no "</head>" anywhere, the tag goes at the very end of the text.
  if (page.find(kHeadEnd) == std::string::npos) {
    page += kMarkerTag;
  } else {
    std::string marked;
    marked.reserve(page.size() + kMarkerTag.size() * 2);
    std::size_t from = 0;
    // Copies each stretch before a "</head>", then the tag and the closing tag itself, and moves
    // from just past it; a page with two heads gets two tags, and the text after the last one is
    // appended below.
    for (auto at = page.find(kHeadEnd); at != std::string::npos; at = page.find(kHeadEnd, from)) {
      marked.append(page, from, at - from);
      marked += kMarkerTag;
      marked += kHeadEnd;
      from = at + kHeadEnd.size();
    }
    marked.append(page, from);
    page = std::move(marked);
  }
  return HttpResponse{200, "text/html; charset=utf-8", std::move(page), {}};
}

HttpResponse deliver_asset(const AssetTable& assets, std::string_view path, bool accepts_gzip) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Leading slashes are stripped before the ".." test and exactly one is put back, so "//x" and
  // "/x" look up the same entry.
  if (path.find("..") != std::string_view::npos) return text_response(404, "Not Found");
  // The table always holds the UI build, so the development-folder fallback is not kept:
  // a file missing from the table is answered by the lookup's final fallback.
  const std::string wanted = std::string("/").append(path);
  const AssetEntry* entry = assets.lookup(wanted);
  if (entry == nullptr) return text_response(404, "Not Found");
  // Only the very file asked for is immutable: a fallback (the page) is not.
  const bool hashed = entry->path == wanted && entry->path.starts_with(kHashedAssetsFolder);
  const Caching caching = hashed ? Caching::Immutable : Caching::NoStore;
  const bool has_gzip = entry->gzip_data != nullptr && entry->gzip_size > 0;
  if (accepts_gzip && has_gzip) {
    std::string body(reinterpret_cast<const char*>(entry->gzip_data),  // NOLINT: byte view
                     entry->gzip_size);
    return HttpResponse{
        200, std::string(content_type_for(entry->path)), std::move(body), {}, caching, true, true};
  }
  // Without an accepted gzip copy the Brotli copy is decoded; if it does not decode to its
  // recorded size the answer is 404 rather than a partial body.
  auto bytes = AssetTable::decompress(*entry);
  if (!bytes) return text_response(404, "Not Found");
  return HttpResponse{
      200,     std::string(content_type_for(entry->path)), std::move(*bytes), {}, caching, false,
      has_gzip};
}

}  // namespace mavelo::lan
