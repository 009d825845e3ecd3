// Where the host keeps and writes files. Each platform answers these in its own way:
// on Linux, XDG folders under $HOME; on Windows, USERPROFILE and LOCALAPPDATA.
#pragma once

#include <filesystem>

namespace mavelo::platform {

// Base folder for documents the user saves: the user's Documents folder; when the
// user's home is unknown, the application data root; failing both, the working directory.
[[nodiscard]] std::filesystem::path documents_base_dir();

// Root of per-user application data ($XDG_DATA_HOME or ~/.local/share here).
// Empty when the platform cannot tell.
[[nodiscard]] std::filesystem::path app_data_root();

// This application's own data folder under app_data_root(), named by its identifier.
[[nodiscard]] std::filesystem::path app_data_dir();

}  // namespace mavelo::platform
