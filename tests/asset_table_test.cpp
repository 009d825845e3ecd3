/*
 * Exercises the asset table that the shared fixture builds. lookup maps a request path to a stored
 * entry, trying fallbacks. resolve returns that entry's body together with its content type.
 * content_type_for picks a type from the extension alone. Each test builds its own fixture, adds
 * path and content pairs, then takes the table from it, so no state is shared between tests.
 */
#include "asset_table.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "support/asset_fixture.h"

namespace mavelo {
namespace {

using TableFixture = testing::AssetFixture;

TEST(AssetTable, LookupFallsBackInOrder) {
  TableFixture f;
  f.add("/index.html", "<html>page</html>");
  f.add("/aide.html", "aide");
  f.add("/docs/index.html", "docs");
  f.add("/assets/app.js", "js");
  const AssetTable table = f.table();

  struct Case {
    const char* request;
    const char* served;
  };
  // The cases show the fallbacks. A leading slash is added when missing and a query string is
  // dropped. A bare name gains .html, and a folder gains /index.html. Any unknown route, such as
  // /rejoindre-equipe, ends on the root page.
  const std::array<Case, 10> cases{{
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"assets/app.js", "/assets/app.js"},
      {"/aide", "/aide.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/rejoindre-equipe", "/index.html"},
      {"/assets/app.js?v=3", "/assets/app.js"},
  }};
  for (const auto& c : cases) {
    const AssetEntry* entry = table.lookup(c.request);
    // ASSERT stops at the first missing entry, so entry is never dereferenced when null.
    ASSERT_NE(entry, nullptr) << c.request;
    EXPECT_EQ(entry->path, c.served) << c.request;
  }
}

TEST(AssetTable, ResolveDecompressesAndTypesTheServedFile) {
  TableFixture f;
  f.add("/index.html", "<html>Chargement de MAVELO Civora Pro...</html>");
  f.add("/icones/accueil.svg", "<svg/>");
  const AssetTable table = f.table();

  // An unknown route resolves to the root page's body and HTML type, not to an empty answer.
  const auto page = table.resolve("/rejoindre-equipe");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->body, "<html>Chargement de MAVELO Civora Pro...</html>");
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");

  const auto icon = table.resolve("/icones/accueil.svg");
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->body, "<svg/>");
  EXPECT_EQ(icon->content_type, "image/svg+xml");
}

TEST(AssetTable, EmptyTableAndCorruptEntryYieldNothing) {
  const AssetTable empty{std::span<const AssetEntry>{}};
  EXPECT_EQ(empty.lookup("/index.html"), nullptr);
  EXPECT_FALSE(empty.resolve("/").has_value());

  static constexpr std::array<std::uint8_t, 4> kGarbage{1, 2, 3, 4};
  // The path matches, but the stored bytes are not a valid body, so resolve must return nothing
  // rather than a partial body.
  const std::array<AssetEntry, 1> corrupt{{{"/index.html", kGarbage.data(), 4, 10}}};
  EXPECT_FALSE(AssetTable(corrupt).resolve("/").has_value());
}

TEST(AssetTable, ContentTypesByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Matching ignores case, as with .HTML and .JPG, and text types carry charset=utf-8. A dot in a
  // folder name, as in /v.1/README, is not taken for an extension, so that path falls back to
  // application/octet-stream.
  const std::array<Case, 14> cases{{
      {"/index.html", "text/html; charset=utf-8"},
      {"/INDEX.HTML", "text/html; charset=utf-8"},
      {"/assets/app.js", "application/javascript; charset=utf-8"},
      {"/assets/x.mjs", "application/javascript; charset=utf-8"},
      {"/assets/app.css", "text/css; charset=utf-8"},
      {"/icones/a.svg", "image/svg+xml"},
      {"/a.png", "image/png"},
      {"/a.JPG", "image/jpeg"},
      {"/a.jpeg", "image/jpeg"},
      {"/manifest.json", "application/json; charset=utf-8"},
      {"/f.woff2", "font/woff2"},
      {"/favicon.ico", "image/x-icon"},
      {"/fonts/Roboto-Regular.ttf", "font/ttf"},
      {"/v.1/README", "application/octet-stream"},
  }};
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace mavelo
