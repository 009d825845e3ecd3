// FNV-1a over 64 bits: a fast digest of text that tells a changed or damaged text from the
// original, never one a forger made to match. Every step is a bijection of the running
// value, so texts of one length that differ in a single byte never share a digest.
#pragma once

#include <cstdint>
#include <string_view>

namespace mavelo::lan {

inline constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// The digest of `text`, continuing from `hash` (start from `kFnvOffset`), so that one digest
// can run over several texts in turn.
[[nodiscard]] constexpr std::uint64_t fnv1a(std::string_view text,
                                            std::uint64_t hash = kFnvOffset) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  return hash;
}

}  // namespace mavelo::lan
