/*
 * Writes bytes as a file inside a folder, creating the folder first. Each filesystem step uses its
 * std::error_code overload, and fail turns any error into a CommandFailure carrying a context text
 * followed by the system's message.
 */
#include "local_file.h"

#include <system_error>

#include "command_registry.h"
#include "error_text.h"
#include "files.h"
#include "utf8_text.h"

namespace mavelo::bridge {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(std::string_view context, const std::error_code& ec) {
  throw CommandFailure(std::string(context) + platform::error_text(ec));
}

}  // namespace

fs::path write_local_file(const fs::path& folder, const std::string& file_name,
                          const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  const fs::path absolute_folder = fs::absolute(folder, ec);
  if (ec) fail(kFolderCreationFailed, ec);
  fs::create_directories(absolute_folder, ec);
  if (ec) fail(kFolderCreationFailed, ec);
  if (!fs::is_directory(absolute_folder, ec)) {
    // is_directory can answer false without setting ec, for example when the path is an existing
    // plain file; not_a_directory then gives the failure a meaningful text.
    fail(kFolderCreationFailed, ec ? ec : std::make_error_code(std::errc::not_a_directory));
  }

  fs::path target = absolute_folder / path_from_utf8(file_name);
  // "Saved" is shown once this returns: the file and its name are on the disk by then.
  ec = platform::replace_file_atomically(
      target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (ec) fail(kFileWriteFailed, ec);
  return target;
}

}  // namespace mavelo::bridge
