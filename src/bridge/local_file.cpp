#include "local_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

#include "command_registry.h"

namespace mavelo::bridge {

namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);  // NOLINT(cert-err33-c): only on error paths
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void fail(std::string_view context, const std::error_code& ec) {
  throw CommandFailure(std::string(context) + ec.message());
}

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// A name no other writer uses, next to the target so that the rename stays in one file system.
fs::path temporary_sibling(const fs::path& target) {
  std::random_device random;
  const auto tag = std::uniform_int_distribution<std::uint32_t>()(random);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", tag);  // NOLINT: fixed-size buffer
  return target.parent_path() / ("." + target.filename().string() + suffix);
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

  fs::path target = absolute_folder / file_name;
  const fs::path temporary = temporary_sibling(target);
  // "x": never reuse an existing file under the temporary name.
  FileHandle file(std::fopen(temporary.c_str(), "wbx"));  // NOLINT(cppcoreguidelines-owning-memory)
  if (!file) fail(kFileWriteFailed, last_error());
  TemporaryGuard guard(temporary);

  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    fail(kFileWriteFailed, last_error());
  }
  if (std::fflush(file.get()) != 0) fail(kFileWriteFailed, last_error());
  const int closed = std::fclose(file.release());
  if (closed != 0) fail(kFileWriteFailed, last_error());

  fs::rename(temporary, target, ec);
  if (ec) fail(kFileWriteFailed, ec);
  guard.release();
  return target;
}

}  // namespace mavelo::bridge
