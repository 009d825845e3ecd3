// The names under which files are written before they are renamed into place, and the
// removal of those a crash or a power cut left behind. The same on every platform.
#pragma once

#include <filesystem>

namespace mavelo::platform {

// ".<name>.<n>.tmp" beside `target`, n being eight hexadecimal digits no other write of
// this process uses; the rename that follows stays in one file system.
[[nodiscard]] std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// True for a file name of the pattern above.
[[nodiscard]] bool is_temporary_name(const std::filesystem::path& file_name);

// Removes, in `folder`, the files of the pattern above last written before this process
// started: no write of this process uses them, and whoever wrote them is gone.
void remove_stale_temporaries(const std::filesystem::path& folder);

}  // namespace mavelo::platform
