#include "static_delivery.h"

#include <string>

#include "http_request.h"

namespace mavelo::lan {

namespace {

constexpr std::string_view kJoinPage = "/rejoindre-equipe";

bool is_page_path(std::string_view path) {
  return path == "/" || path == kJoinPage ||
         (path.starts_with(kJoinPage) && path.size() > kJoinPage.size() &&
          path[kJoinPage.size()] == '/');
}

}  // namespace

HttpResponse deliver_static(const AssetTable& assets, std::string_view path) {
  if (is_page_path(path)) return deliver_page(assets);
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.find('.') != std::string_view::npos) return deliver_asset(assets, path);
  return deliver_page(assets);
}

HttpResponse deliver_page(const AssetTable& assets) {
  const AssetEntry* entry = assets.find("/index.html");
  const auto bytes = entry == nullptr ? std::nullopt : AssetTable::decompress(*entry);
  if (!bytes) return text_response(404, "index.html introuvable");

  std::string page = to_valid_utf8(*bytes);
  constexpr std::string_view kHeadEnd = "</head>";
  if (page.find(kHeadEnd) == std::string::npos) {
    page += kMarkerTag;
  } else {
    std::string marked;
    marked.reserve(page.size() + kMarkerTag.size() * 2);
    std::size_t from = 0;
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

HttpResponse deliver_asset(const AssetTable& assets, std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.find("..") != std::string_view::npos) return text_response(404, "Not Found");
  // The table always holds the UI build, so the development-folder fallback is not kept:
  // a file missing from the table is answered by the lookup's final fallback.
  auto asset = assets.resolve(std::string("/").append(path));
  if (!asset) return text_response(404, "Not Found");
  return HttpResponse{200, std::move(asset->content_type), std::move(asset->body), {}};
}

}  // namespace mavelo::lan
