/*
 * Durable file writes for POSIX systems. write_file creates a file with mode 0600, writes it fully
 * and fsyncs it, and removes the partial file if any step fails. sync_folder then fsyncs the
 * folder, so a new name or a rename survives a power cut. replace_file_atomically writes a
 * temporary sibling and renames it over the target, and rename_durably flushes an already written
 * file before the same rename.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files.h"
#include "temporary_files.h"

namespace mavelo::platform {

namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

// write may accept fewer bytes than asked, so the loop resumes at the offset; an EINTR retries,
// and fsync runs only after every byte is written.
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

// A rename or a new name lives in the folder, not in the file: until the folder itself
// is flushed, a power cut may bring back the folder as it was.
std::error_code sync_folder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, so "config.json" leads to opening ".".
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  std::error_code error;
  if (::fsync(fd) != 0) error = last_error();
  ::close(fd);
  return error;
}

// Owner-only: these files may hold session tokens and credential hashes.
std::error_code write_file(const std::filesystem::path& path, std::string_view bytes, int flags) {
  // Mode 0600 applies only when the file is created; with O_EXCL, an existing path fails here
  // before anything is written or removed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (fd < 0) return last_error();
  std::error_code error = write_all(fd, bytes);
  // A close error is kept only when no earlier error exists, so the first failure is the one
  // reported.
  if (::close(fd) != 0 && !error) error = last_error();
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return error;
}

std::error_code flush_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return last_error();
  std::error_code error;
  if (::fsync(fd) != 0) error = last_error();
  if (::close(fd) != 0 && !error) error = last_error();
  return error;
}

std::error_code rename_and_sync(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) return error;
  return sync_folder(to.parent_path());
}

}  // namespace

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error = write_file(path, bytes, O_EXCL);
  if (error) return error;
  error = sync_folder(path.parent_path());
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return error;
}

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return error;
  remove_stale_temporaries(path.parent_path());
  const std::filesystem::path temp = temporary_sibling(path);
  // A new file only: whatever already bears the name is never written through.
  error = write_file(temp, bytes, O_EXCL);
  if (error) return error;
  // The temporary file lies in the same folder as the target, so the rename replaces it in one
  // step.
  error = rename_and_sync(temp, path);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
  return error;
}

std::error_code rename_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The file is reopened for writing, so `from` must exist and be writable.
  if (const std::error_code error = flush_file(from)) return error;
  return rename_and_sync(from, to);
}

std::error_code make_private_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return ec;
  // replace sets exactly rwx for the owner and clears group and other bits, even on a folder that
  // already existed.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  return ec;
}

}  // namespace mavelo::platform
