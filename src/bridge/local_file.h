// Writing a file the user asked to keep, inside a folder of their Documents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mavelo::bridge {

inline constexpr std::string_view kFolderCreationFailed = "Création dossier impossible : ";
inline constexpr std::string_view kFileWriteFailed = "Écriture fichier impossible : ";

// Creates `folder` with its parents, then writes `bytes` as `file_name` inside it,
// replacing any file of that name. The file is written whole or not at all: the bytes
// go to a temporary file in the same folder, which is then renamed over the target, and
// both are on the disk before it returns (temporaries a crash left there are removed).
// Returns the file's absolute path. Throws CommandFailure carrying one of the texts
// above followed by the system's error text.
std::filesystem::path write_local_file(const std::filesystem::path& folder,
                                       const std::string& file_name,
                                       const std::vector<std::uint8_t>& bytes);

}  // namespace mavelo::bridge
