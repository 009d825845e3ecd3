#include "sealed_text.h"

#include <cstdint>

#include "fnv1a.h"

namespace mavelo::lan {

namespace {

constexpr std::string_view kSealKey = R"("empreinte":")";
constexpr std::size_t kDigestLength = 16;
// `,"empreinte":"<16 hex>"}`
constexpr std::size_t kTrailerLength = 1 + kSealKey.size() + kDigestLength + 2;

// The seal guards against damage, not against a forger: a text that differs from the sealed one
// in a single byte never gives the same digest, and a cut or a longer text almost never does.
std::string digest_hex(std::string_view text) {
  const std::uint64_t hash = fnv1a(text);
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4) hex += "0123456789abcdef"[(hash >> shift) & 0xFU];
  return hex;
}

}  // namespace

std::string sealed(std::string_view object_text) {
  std::string text(object_text.substr(0, object_text.size() - 1));  // without the last '}'
  if (text != "{") text += ',';
  text += kSealKey;
  text += digest_hex(object_text);
  text += "\"}";
  return text;
}

SealCheck check_seal(std::string& text) {
  if (text.find(kSealKey) == std::string::npos) return SealCheck::unsealed;
  if (text.size() < kTrailerLength) return SealCheck::broken;
  const std::size_t trailer = text.size() - kTrailerLength;
  const bool first_member = text.compare(trailer, 1, "{") == 0;
  if ((!first_member && text[trailer] != ',') ||
      text.compare(trailer + 1, kSealKey.size(), kSealKey) != 0 || !text.ends_with("\"}")) {
    return SealCheck::broken;
  }
  std::string object = text.substr(0, first_member ? trailer + 1 : trailer) + "}";
  if (text.compare(trailer + 1 + kSealKey.size(), kDigestLength, digest_hex(object)) != 0) {
    return SealCheck::broken;
  }
  text = std::move(object);
  return SealCheck::intact;
}

}  // namespace mavelo::lan
