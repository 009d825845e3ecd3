// Lower-casing of sign-in names, the same on every platform and the same as the page's
// String.prototype.toLowerCase(): Unicode's default (root locale) full lower-casing.
// Its only multi-character mapping is "İ" → "i̇"; its only context rule is the final
// sigma. Everything else is the simple mapping of the generated table.
#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

#include "sessions.h"

namespace mavelo::lan {

namespace {

struct CodeMapping {
  char32_t from;
  char32_t to;
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "lower_case_table.inc"

constexpr char32_t kCapitalIWithDot = 0x0130;
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kCombiningDotAbove = 0x0307;

bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                   [](char32_t v, const CodeRange& r) { return v < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->last;
}

char32_t simple_lower(char32_t c) {
  const std::span<const CodeMapping> table(kLowerCaseMappings);
  const auto it = std::lower_bound(table.begin(), table.end(), c,
                                   [](const CodeMapping& m, char32_t v) { return m.from < v; });
  return it != table.end() && it->from == c ? it->to : c;
}

bool is_cased(char32_t c) {
  return in_ranges(kCasedRanges, c);
}
bool is_case_ignorable(char32_t c) {
  return in_ranges(kCaseIgnorableRanges, c);
}

// Strict UTF-8 (no overlongs, surrogates or values past U+10FFFF); false when invalid.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      length = 1;
      c = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
      c = b0 & 0x1FU;
      min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      c = b0 & 0x0FU;
      min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      c = b0 & 0x07U;
      min = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0U) != 0x80U) return false;
      c = (c << 6U) | (b & 0x3FU);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += length;
  }
  return true;
}

void encode_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0U | (c >> 6U));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0U | (c >> 12U));
    out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  } else {
    out += static_cast<char>(0xF0U | (c >> 18U));
    out += static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
    out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  }
}

// A capital sigma ends a word when a cased letter comes before it and none after it,
// case-ignorable characters (apostrophes, accents…) being skipped on both sides.
bool ends_word(const std::vector<char32_t>& text, std::size_t at) {
  bool cased_before = false;
  for (std::size_t k = at; k > 0; --k) {
    if (is_case_ignorable(text[k - 1])) continue;
    cased_before = is_cased(text[k - 1]);
    break;
  }
  if (!cased_before) return false;
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if (is_case_ignorable(text[k])) continue;
    return !is_cased(text[k]);
  }
  return true;
}

}  // namespace

std::string lower_case(std::string_view text) {
  std::vector<char32_t> code_points;
  code_points.reserve(text.size());
  if (!decode_utf8(text, code_points)) {
    // Invalid UTF-8: the ASCII letters only.
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
  }
  std::string out;
  out.reserve(text.size() + 4);
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const char32_t c = code_points[i];
    if (c == kCapitalIWithDot) {
      out += 'i';
      encode_utf8(kCombiningDotAbove, out);
    } else if (c == kCapitalSigma) {
      encode_utf8(ends_word(code_points, i) ? kFinalSigma : kSmallSigma, out);
    } else {
      encode_utf8(simple_lower(c), out);
    }
  }
  return out;
}

}  // namespace mavelo::lan
