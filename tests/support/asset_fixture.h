// A small asset table for tests, built the way the build step builds the real one:
// each file Brotli-compressed under its site path, with the gzip copy given if any (kept
// as given: the server sends it without reading it).
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "asset_table.h"

namespace mavelo::testing {

class AssetFixture {
 public:
  void add(std::string path, const std::string& body, std::string gzip_copy = {}) {
    std::string packed(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
    std::size_t size = packed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                          reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                          reinterpret_cast<std::uint8_t*>(packed.data()));
    packed.resize(size);
    paths_.push_back(std::move(path));
    blobs_.push_back(std::move(packed));
    entries_.push_back(AssetEntry{paths_.back(),
                                  reinterpret_cast<const std::uint8_t*>(blobs_.back().data()),
                                  blobs_.back().size(), body.size()});
    if (!gzip_copy.empty()) {
      blobs_.push_back(std::move(gzip_copy));
      entries_.back().gzip_data = reinterpret_cast<const std::uint8_t*>(blobs_.back().data());
      entries_.back().gzip_size = blobs_.back().size();
    }
  }
  [[nodiscard]] AssetTable table() const { return AssetTable(entries_); }

 private:
  std::deque<std::string> paths_;
  std::deque<std::string> blobs_;
  std::vector<AssetEntry> entries_;
};

}  // namespace mavelo::testing
