// Writing files so that a crash or a power cut never leaves a half-written one.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace mavelo::platform {

// Writes `bytes` to a new file at `path`, readable by the user alone where the system
// has such permissions, and flushed to the disk. Fails with errc::file_exists, and
// leaves the existing file alone, when `path` exists.
[[nodiscard]] std::error_code write_new_file(const std::filesystem::path& path,
                                             std::string_view bytes);

// Replaces `path` by a file holding `bytes`: written beside it under another name,
// flushed, then renamed over it, so that readers see the old content or the new, never
// a mix. Its folder is created when missing.
[[nodiscard]] std::error_code replace_file_atomically(const std::filesystem::path& path,
                                                      std::string_view bytes);

}  // namespace mavelo::platform
