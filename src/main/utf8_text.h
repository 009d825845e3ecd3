// Making arbitrary bytes into valid UTF-8 text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mavelo {

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);

// A path from UTF-8 text and back, the same on every platform: Windows paths are wide,
// and their narrow form would be the system's code page, not UTF-8.
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view text);
[[nodiscard]] std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace mavelo
