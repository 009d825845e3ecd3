#include <gtest/gtest.h>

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

}  // namespace
}  // namespace mavelo
