/*
 * Draws session tokens from the platform's random source and compares tokens without stopping at
 * the first difference.
 */
#include "session_token.h"

#include <array>
#include <cstddef>

#include "random.h"

namespace mavelo::lan {

std::string new_session_token() {
  std::array<std::byte, 32> bytes{};
  platform::fill_random(bytes);
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (const std::byte b : bytes) {
    const auto v = std::to_integer<unsigned>(b);
    // High nibble first: the byte 0xA7 gives "a" then "7".
    token.push_back(kHex[v >> 4U]);
    token.push_back(kHex[v & 0x0FU]);
  }
  return token;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differences are OR-ed, so every byte is visited; diff stays zero only when all match.
    diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  }
  return diff == 0;
}

}  // namespace mavelo::lan
