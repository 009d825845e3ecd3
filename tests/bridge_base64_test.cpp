/*
 * Checks the base64 decoder: which texts decode and to which bytes, and that one character outside
 * the alphabet rejects the whole text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base64_decode.h"

namespace mavelo::bridge {
namespace {

// Copying the bytes into a string lets expected values, including NUL and 0xFF bytes, compare
// directly.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(DecodeBase64, AcceptedTexts) {
  struct Case {
    const char* encoded;
    std::string decoded;
  };
  // Layout is lenient: padding may be left out, whitespace may appear anywhere, and everything
  // after the first "=" is ignored. Both "+" and "/" belong to the alphabet.
  const Case cases[] = {
      {"", ""},
      {"TQ==", "M"},
      {"TWE=", "Ma"},
      {"TWF2", "Mav"},
      {"TWF2ZWxv", "Mavelo"},
      {"TWE", "Ma"},                    // padding left out
      {"TW\nF2\r\nZW xv\t", "Mavelo"},  // split over lines, spaces, tabs
      {"TWE=garbage!*", "Ma"},          // stops at the first "="
      {"JVBERi0xLjcK", "%PDF-1.7\n"},
      {"w6k=", "\xC3\xA9"},  // é in UTF-8
      {"AP8A/w==", std::string("\x00\xFF\x00\xFF", 4)},
      {"+/+/", "\xFB\xFF\xBF"},
  };
  for (const auto& c : cases) {
    const auto bytes = decode_base64(c.encoded);
    ASSERT_TRUE(bytes.has_value()) << c.encoded;
    EXPECT_EQ(as_text(*bytes), c.decoded) << c.encoded;
  }
}

TEST(DecodeBase64, ACharacterOutsideTheAlphabetRejectsTheWholeText) {
  for (const char* bad : {"TWF2*ZWxv", "TWF2-ZWxv", "TWF2_ZWxv", "TWF2\xC3\xA9"}) {
    EXPECT_FALSE(decode_base64(bad).has_value()) << bad;
  }
  // The explicit length keeps the embedded NUL in the view, where it counts as outside the
  // alphabet.
  EXPECT_FALSE(decode_base64(std::string_view("TW\0F2", 5)).has_value());
}

}  // namespace
}  // namespace mavelo::bridge
