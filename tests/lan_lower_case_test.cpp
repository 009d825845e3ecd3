// Sign-in names are lowered like the page's toLowerCase(), whatever the platform.
#include <gtest/gtest.h>

#include <string>

#include "sessions.h"

namespace mavelo::lan {
namespace {

TEST(LowerCase, FollowsTheDefaultUnicodeRules) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"AWA", "awa"},
      {"Émilie", "émilie"},
      {"ÇA ÖZ ÆØ", "ça öz æø"},
      {"ДМИТРИЙ", "дмитрий"},
      {"İstanbul", "i\u0307stanbul"},  // the one mapping that grows: i + combining dot
      {"ẞ", "ß"},                      // capital sharp s
      {"ΟΔΟΣ", "οδος"},                // sigma at the end of a word
      {"ΟΔΟΣ ΑΣΤΥ", "οδος αστυ"},      // inside a word, and before a space
      {"Σ", "σ"},                      // alone: no letter before it
      {"ΑΣ'", "ας'"},                  // case-ignorable characters are skipped
      {"ǅ", "ǆ"},                      // title-case digraph
      {"𐐀", "𐐨"},                      // outside the basic plane
      {"ok\xff\xfe"
       "AB",
       "ok\xff\xfe"
       "ab"},  // not UTF-8: ASCII letters only
  };
  for (const auto& c : cases) EXPECT_EQ(lower_case(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace mavelo::lan
