#include "file_footprint.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace mavelo::updates {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);  // NOLINT(cert-err33-c): read only
  }
};

struct DigestDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

constexpr std::size_t kHeadBytes = 16;

}  // namespace

std::optional<FileFootprint> footprint_of(const std::filesystem::path& file, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> in(
      std::fopen(file.c_str(), "rb"));  // NOLINT(cppcoreguidelines-owning-memory)
  if (!in) {
    error = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    error = "SHA-256 indisponible";
    return std::nullopt;
  }
  FileFootprint result;
  std::array<unsigned char, std::size_t{64} * 1024> buffer{};
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (n > 0) {
      if (result.head.size() < kHeadBytes) {
        const std::size_t take = std::min(kHeadBytes - result.head.size(), n);
        result.head.append(reinterpret_cast<const char*>(buffer.data()), take);  // NOLINT
      }
      result.size += n;
      EVP_DigestUpdate(ctx.get(), buffer.data(), n);
    }
    if (n < buffer.size()) break;
  }
  if (std::ferror(in.get()) != 0) {
    error = std::error_code(EIO, std::generic_category()).message();
    return std::nullopt;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest.data(), &length);
  static constexpr char kHex[] = "0123456789abcdef";
  result.sha256.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    result.sha256 += kHex[digest.at(i) >> 4];
    result.sha256 += kHex[digest.at(i) & 0x0F];
  }
  return result;
}

}  // namespace mavelo::updates
