// The UI build's files, Brotli-compressed and embedded in the executable, and the
// lookup that both the main window and the LAN server use to serve them. Beside the
// Brotli copy, a file that compresses well has a gzip copy, sent as it is to browsers on
// plain http, which accept gzip but not Brotli there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mavelo {

struct AssetEntry {
  std::string_view path;  // absolute path from the site root, e.g. "/index.html"
  const std::uint8_t* data;
  std::size_t size;                         // compressed size
  std::size_t raw_size;                     // size once decompressed
  const std::uint8_t* gzip_data = nullptr;  // the gzip copy, or none
  std::size_t gzip_size = 0;
};

struct Asset {
  std::string path;  // the table path actually served
  std::string content_type;
  std::string body;  // decompressed bytes
};

class AssetTable {
 public:
  // `entries` must outlive the table; they are searched by path.
  explicit AssetTable(std::span<const AssetEntry> entries);

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] std::span<const AssetEntry> entries() const { return entries_; }

  // Exact lookup of a table path ("/index.html").
  [[nodiscard]] const AssetEntry* find(std::string_view path) const;

  // The web view's lookup: the path, then with ".html", then with "/index.html",
  // and finally "index.html" itself. Empty only when the table has no page at all.
  [[nodiscard]] const AssetEntry* lookup(std::string_view request_path) const;

  // lookup() followed by decompression; nullopt when nothing matched or the
  // stored bytes are corrupt.
  [[nodiscard]] std::optional<Asset> resolve(std::string_view request_path) const;

  [[nodiscard]] static std::optional<std::string> decompress(const AssetEntry& entry);

 private:
  std::span<const AssetEntry> entries_;
};

// Content type by file extension (compared case-insensitively).
[[nodiscard]] std::string_view content_type_for(std::string_view path);

// The table generated from the UI build at compile time.
[[nodiscard]] const AssetTable& embedded_assets();

}  // namespace mavelo
