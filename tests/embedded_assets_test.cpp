#include <gtest/gtest.h>

#include <cstdint>

#include "asset_table.h"

namespace mavelo {
namespace {

// The table linked into the host is the current UI build.
TEST(EmbeddedAssets, HoldsThePageFontsAndIcons) {
  const AssetTable& table = embedded_assets();
  const auto page = table.resolve("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(page->body.find("</head>"), std::string::npos);
  EXPECT_NE(page->body.find("Chargement de MAVELO Civora Pro..."), std::string::npos);

  bool has_font = false;
  bool has_icon = false;
  bool has_script = false;
  for (const auto& entry : table.entries()) {
    has_font |= entry.path == "/fonts/Roboto-Regular.ttf";
    has_icon |= entry.path.rfind("/icones/", 0) == 0;
    has_script |= entry.path.rfind("/assets/", 0) == 0 && entry.path.ends_with(".js");
    EXPECT_TRUE(AssetTable::decompress(entry).has_value()) << entry.path;
  }
  EXPECT_TRUE(has_font);
  EXPECT_TRUE(has_icon);
  EXPECT_TRUE(has_script);
}

// The gzip copies are whole gzip streams of their file (header, and the trailer's size),
// every script and style sheet has one, and the screen's fonts are WOFF2 files under hashed
// names, the TTFs kept for the PDF builder.
TEST(EmbeddedAssets, GzipCopiesAndScreenFonts) {
  const AssetTable& table = embedded_assets();
  bool has_woff2 = false;
  for (const auto& entry : table.entries()) {
    has_woff2 |=
        entry.path.starts_with("/assets/Roboto-Regular-") && entry.path.ends_with(".woff2");
    const bool text = entry.path.ends_with(".js") || entry.path.ends_with(".css");
    if (text && entry.raw_size > 1024) {
      EXPECT_GT(entry.gzip_size, 0U) << entry.path;
    }
    if (entry.gzip_size == 0) continue;
    ASSERT_GE(entry.gzip_size, 18U) << entry.path;
    EXPECT_EQ(entry.gzip_data[0], 0x1f) << entry.path;
    EXPECT_EQ(entry.gzip_data[1], 0x8b) << entry.path;
    EXPECT_EQ(entry.gzip_data[2], 8) << entry.path;  // deflate
    const std::uint8_t* end = entry.gzip_data + entry.gzip_size;
    const std::uint32_t size =
        end[-4] | (end[-3] << 8) | (end[-2] << 16) | (static_cast<std::uint32_t>(end[-1]) << 24);
    EXPECT_EQ(size, static_cast<std::uint32_t>(entry.raw_size)) << entry.path;
    EXPECT_LT(entry.gzip_size, entry.raw_size) << entry.path;
  }
  EXPECT_TRUE(has_woff2);
  EXPECT_NE(table.find("/fonts/Roboto-Medium.ttf"), nullptr);
}

}  // namespace
}  // namespace mavelo
