/*
 * Streams the file once in 64 KiB chunks, feeding each chunk to a Sha256 digest while totalling
 * its size and keeping its first bytes; a failure to open, to set up the digest or to read gives
 * nothing, with the reason in `error`.
 */
#include "file_footprint.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "sha256.h"

namespace mavelo::updates {

namespace {

constexpr std::size_t kHeadBytes = 16;

}  // namespace

std::optional<FileFootprint> footprint_of(const std::filesystem::path& file, std::string& error) {
  // errno is cleared first so an older value is not reported; when opening leaves it at zero, the
  // message for ENOENT is used.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = std::error_code(errno != 0 ? errno : ENOENT, std::generic_category()).message();
    return std::nullopt;
  }
  std::optional<Sha256> digest;
  try {
    digest.emplace();
  } catch (const std::runtime_error& e) {
    error = e.what();
    return std::nullopt;
  }
  FileFootprint result;
  std::array<char, std::size_t{64} * 1024> buffer{};
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n == 0) break;
    // With a 10-byte file head gets all 10 bytes; with any larger file it gets exactly the first
    // 16.
    if (result.head.size() < kHeadBytes) {
      result.head.append(buffer.data(), std::min(kHeadBytes - result.head.size(), n));
    }
    result.size += n;
    digest->update(std::string_view(buffer.data(), n));
  }
  // Reaching the end sets eofbit and failbit, which end the loop normally; only badbit counts as a
  // read error.
  if (in.bad()) {
    error = std::error_code(EIO, std::generic_category()).message();
    return std::nullopt;
  }
  result.sha256 = digest->finish_hex();
  return result;
}

}  // namespace mavelo::updates
