// Windows: SHA-256 through CNG, the system's own cryptography.
#include <windows.h>
// Needs the types of windows.h.
#include <bcrypt.h>

#include <array>
#include <limits>
#include <stdexcept>

#include "sha256.h"

namespace mavelo::updates {

namespace {

constexpr std::size_t kDigestBytes = 32;

bool succeeded(NTSTATUS status) {
  return status >= 0;
}

// The SHA-256 provider, opened once and kept for the life of the process.
BCRYPT_ALG_HANDLE sha256_provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!succeeded(::BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      return BCRYPT_ALG_HANDLE{nullptr};
    }
    return opened;
  }();
  return provider;
}

}  // namespace

struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (hash != nullptr) ::BCryptDestroyHash(hash);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  const BCRYPT_ALG_HANDLE provider = sha256_provider();
  if (provider == nullptr ||
      !succeeded(::BCryptCreateHash(provider, &state_->hash, nullptr, 0, nullptr, 0, 0))) {
    state_->hash = nullptr;
    throw std::runtime_error("SHA-256 indisponible");
  }
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto take =
        static_cast<ULONG>(std::min<std::size_t>(bytes.size(), std::numeric_limits<ULONG>::max()));
    // CNG's prototype takes a non-const pointer but only reads the input.
    auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));  // NOLINT
    ::BCryptHashData(state_->hash, data, take, 0);
    bytes.remove_prefix(take);
  }
}

std::string Sha256::finish_hex() {
  std::array<UCHAR, kDigestBytes> digest{};
  ::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(kDigestBytes * 2);
  for (const UCHAR byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0F];
  }
  return hex;
}

}  // namespace mavelo::updates
