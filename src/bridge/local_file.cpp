#include "local_file.h"

#include <cstdio>
#include <random>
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

// A name no other writer uses, next to the target so that the rename stays in one file system.
fs::path temporary_sibling(const fs::path& target) {
  std::random_device random;
  const auto tag = std::uniform_int_distribution<std::uint32_t>()(random);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", tag);  // NOLINT: fixed-size buffer
  // Path operations only: the name may hold any character, which no narrow string can
  // carry on every platform.
  fs::path name(".");
  name += target.filename();
  name += suffix;
  return target.parent_path() / name;
}

// Removes the temporary file unless the write went through.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(fs::path path) : path_(std::move(path)) {}
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;
  TemporaryGuard(TemporaryGuard&&) = delete;
  TemporaryGuard& operator=(TemporaryGuard&&) = delete;
  ~TemporaryGuard() {
    if (armed_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  void release() { armed_ = false; }

 private:
  fs::path path_;
  bool armed_ = true;
};

}  // namespace

fs::path write_local_file(const fs::path& folder, const std::string& file_name,
                          const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  const fs::path absolute_folder = fs::absolute(folder, ec);
  if (ec) fail(kFolderCreationFailed, ec);
  fs::create_directories(absolute_folder, ec);
  if (ec) fail(kFolderCreationFailed, ec);
  if (!fs::is_directory(absolute_folder, ec)) {
    fail(kFolderCreationFailed, ec ? ec : std::make_error_code(std::errc::not_a_directory));
  }

  fs::path target = absolute_folder / path_from_utf8(file_name);
  const fs::path temporary = temporary_sibling(target);
  // A new file only: an existing file under the temporary name is never reused.
  ec = platform::write_new_file(
      temporary, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (ec) fail(kFileWriteFailed, ec);
  TemporaryGuard guard(temporary);

  fs::rename(temporary, target, ec);
  if (ec) fail(kFileWriteFailed, ec);
  guard.release();
  return target;
}

}  // namespace mavelo::bridge
