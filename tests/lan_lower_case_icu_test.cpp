// The committed lower-casing tables still agree with the system's ICU, code point by
// code point and in the final-sigma contexts. When ICU moves to a new Unicode version
// and this fails, regenerate them: cmake --build build --target lower_case_table.
#include <gtest/gtest.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>
#include <string>

#include "sessions.h"

namespace mavelo::lan {
namespace {

std::string icu_lower(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                                 &ucasemap_close);
  std::string out(text.size() * 3 + 4, '\0');
  const std::int32_t length =
      ucasemap_utf8ToLower(map.get(), out.data(), static_cast<std::int32_t>(out.size()),
                           text.data(), static_cast<std::int32_t>(text.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string utf8_of(UChar32 c) {
  char buf[4];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(buf, length, c);
  return {buf, static_cast<std::size_t>(length)};
}

TEST(LowerCaseTables, MatchIcuForEveryCodePoint) {
  int differences = 0;
  for (UChar32 c = 0; c <= 0x10FFFF && differences < 5; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // Alone, and after a cased letter, where a sigma would end a word.
    for (const std::string& text :
         {utf8_of(c), "A" + utf8_of(c) + "\u03A3", "\u03A3" + utf8_of(c)}) {
      if (lower_case(text) != icu_lower(text)) {
        ADD_FAILURE() << "U+" << std::hex << c;
        ++differences;
      }
    }
  }
}

}  // namespace
}  // namespace mavelo::lan
