// Writing files so that a crash or a power cut never leaves a half-written one, nor a
// finished one that the folder forgets.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace mavelo::platform {

// Writes `bytes` to a new file at `path`, readable by the user alone where the system
// has such permissions, and flushed to the disk with its folder entry. Fails with
// errc::file_exists, and leaves the existing file alone, when `path` exists.
[[nodiscard]] std::error_code write_new_file(const std::filesystem::path& path,
                                             std::string_view bytes);

// Replaces `path` by a file holding `bytes`: written beside it under a temporary name
// (see temporary_files.h), flushed, then renamed over it and the rename made durable, so
// that readers see the old content or the new, never a mix, and a power cut after the
// return keeps the new. Its folder is created when missing.
[[nodiscard]] std::error_code replace_file_atomically(const std::filesystem::path& path,
                                                      std::string_view bytes);

// Flushes the finished file `from` to the disk, renames it over `to` (same folder) and
// makes the rename durable: for files written piece by piece, such as downloads.
[[nodiscard]] std::error_code rename_durably(const std::filesystem::path& from,
                                             const std::filesystem::path& to);

// Creates `dir` (and its parents) when missing and makes it the user's alone where the
// system has such permissions, also when it already existed with wider ones: whatever is
// inside (the web view's databases among them) is then out of other accounts' reach.
[[nodiscard]] std::error_code make_private_folder(const std::filesystem::path& dir);

}  // namespace mavelo::platform
