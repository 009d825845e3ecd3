// Linux: SHA-256 through OpenSSL.
#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "sha256.h"

namespace mavelo::updates {

namespace {

// Lets unique_ptr free the OpenSSL digest context.
struct DigestDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

struct Sha256::State {
  // EVP_MD_CTX_new may return null; the constructor checks for that before initialising the
  // digest.
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx{EVP_MD_CTX_new()};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 indisponible");
  }
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size());
}

std::string Sha256::finish_hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // Sets length to the digest size, 32 bytes for SHA-256. Each byte then becomes two hexadecimal
  // characters, high nibble first, so 0xA5 gives "a5".
  EVP_DigestFinal_ex(state_->ctx.get(), digest.data(), &length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest.at(i) >> 4];
    hex += kHex[digest.at(i) & 0x0F];
  }
  return hex;
}

}  // namespace mavelo::updates
