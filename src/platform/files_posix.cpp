#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files.h"

namespace mavelo::platform {

namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

std::error_code write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return last_error();
  return {};
}

// Owner-only: these files may hold session tokens and credential hashes.
std::error_code write_file(const std::filesystem::path& path, std::string_view bytes, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (fd < 0) return last_error();
  std::error_code error = write_all(fd, bytes);
  if (::close(fd) != 0 && !error) error = last_error();
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return error;
}

}  // namespace

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  return write_file(path, bytes, O_EXCL);
}

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return error;
  std::filesystem::path temp = path;
  temp += ".tmp";
  error = write_file(temp, bytes, O_TRUNC);
  if (error) return error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
  return error;
}

std::error_code make_private_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  return ec;
}

}  // namespace mavelo::platform
