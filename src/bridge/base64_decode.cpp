/*
 * Decodes base64 through a 256-entry table built at compile time, which maps each byte to its
 * six-bit value, to a skip marker for ASCII white space, or to an invalid marker. decode_base64
 * shifts those values into a bit accumulator and emits a byte each time eight bits are ready.
 */
#include "base64_decode.h"

#include <array>

namespace mavelo::bridge {

namespace {

constexpr int kSkip = -2;
constexpr int kInvalid = -1;

constexpr std::array<int, 256> make_table() {
  std::array<int, 256> table{};
  for (auto& v : table) v = kInvalid;
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table.at(static_cast<unsigned char>(alphabet[i])) = static_cast<int>(i);
  }
  for (const char c : std::string_view(" \t\n\v\f\r")) {
    table.at(static_cast<unsigned char>(c)) = kSkip;
  }
  return table;
}

constexpr std::array<int, 256> kTable = make_table();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Four characters give at most three bytes; the extra three cover a trailing partial group.
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const int value = kTable.at(static_cast<unsigned char>(c));
    if (value == kSkip) continue;
    if (value == kInvalid) return std::nullopt;
    // Masking to 24 bits keeps the accumulator bounded on long inputs, and only its low bits are
    // read. Example: "TQ" gives 19 then 16, so buffer is 1232 with 12 bits; 4 bits remain and 1232
    // >> 4 = 77 is output, the letter "M".
    buffer = ((buffer << 6U) | static_cast<std::uint32_t>(value)) & 0xFFFFFFU;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> static_cast<unsigned>(bits)) & 0xFFU));
    }
  }
  return out;
}

}  // namespace mavelo::bridge
