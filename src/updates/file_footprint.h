// The SHA-256 footprint of a file on disk, and what it begins with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mavelo::updates {

struct FileFootprint {
  std::uint64_t size = 0;
  std::string head;    // up to the first 16 bytes
  std::string sha256;  // 64 lower-case hexadecimal characters
};

// Reads the whole file; nothing when it cannot be read (`error` then holds the reason).
[[nodiscard]] std::optional<FileFootprint> footprint_of(const std::filesystem::path& file,
                                                        std::string& error);

}  // namespace mavelo::updates
