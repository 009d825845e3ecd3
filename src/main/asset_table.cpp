/*
 * Serves embedded entries by path without owning them. find scans for an exact path, and lookup
 * adds the web view's fallbacks. decompress turns an entry's Brotli bytes back into text, and
 * resolve chains lookup, decompression and content_type_for into a served Asset.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace mavelo {

AssetTable::AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

// A linear scan; when two entries share a path, the first one wins.
const AssetEntry* AssetTable::find(std::string_view path) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const AssetEntry& e) { return e.path == path; });
  return it == entries_.end() ? nullptr : &*it;
}

const AssetEntry* AssetTable::lookup(std::string_view request_path) const {
  std::string path(request_path);
  // Query and fragment are cut and a leading slash added, so "about?x=1" tries "/about",
  // "/about.html", "/about/index.html" and "/index.html" in that order; "/docs/" tries
  // "/docs/index.html" with no doubled slash.
  if (const auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');

  const std::string index_suffix = path.back() == '/' ? "index.html" : "/index.html";
  const std::array<std::string, 4> candidates{path, path + ".html", path + index_suffix,
                                              "/index.html"};
  for (const auto& candidate : candidates) {
    if (const AssetEntry* entry = find(candidate)) return entry;
  }
  return nullptr;
}

std::optional<std::string> AssetTable::decompress(const AssetEntry& entry) {
  // The output is sized from raw_size up front, and the decoded length must match it exactly, so a
  // stream that ends early or would not fit yields nullopt.
  std::string out(entry.raw_size, '\0');
  std::size_t decoded = out.size();
  auto* dest = reinterpret_cast<std::uint8_t*>(out.data());  // NOLINT: byte view of the buffer
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.size, entry.data, &decoded, dest);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.raw_size) return std::nullopt;
  return out;
}

std::optional<Asset> AssetTable::resolve(std::string_view request_path) const {
  const AssetEntry* entry = lookup(request_path);
  if (entry == nullptr) return std::nullopt;
  auto body = decompress(*entry);
  if (!body) return std::nullopt;
  return Asset{std::string(entry->path), std::string(content_type_for(entry->path)),
               std::move(*body)};
}

std::string_view content_type_for(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The extension comes from the last segment only and is lower-cased: "LOGO.PNG" gives image/png,
  // while a name with no dot or with an unlisted extension gives application/octet-stream.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"js", "application/javascript; charset=utf-8"},
      {"mjs", "application/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"json", "application/json; charset=utf-8"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"ico", "image/x-icon"},
      {"webmanifest", "application/manifest+json"},
  }};
  for (const auto& [key, type] : kTypes) {
    if (ext == key) return type;
  }
  return "application/octet-stream";
}

}  // namespace mavelo
