// Wide paths end to end: a narrow path on Windows is in the system's code page, which
// cannot name "C:\Users\Zoë-李\…".
#include <windows.h>

#include "files.h"
#include "temporary_files.h"

namespace mavelo::platform {

namespace {

std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

struct HandleCloser {
  explicit HandleCloser(HANDLE h) : handle(h) {}
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  HANDLE handle;
};

std::error_code write_file(const std::filesystem::path& path, std::string_view bytes,
                           DWORD disposition) {
  HandleCloser file{::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_EXISTS) return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(code), std::system_category()};
  }
  std::error_code error;
  std::size_t done = 0;
  while (done < bytes.size() && !error) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30U));
    DWORD written = 0;
    if (::WriteFile(file.handle, bytes.data() + done, chunk, &written, nullptr) == 0) {
      error = last_error();
    }
    done += written;
  }
  if (!error && ::FlushFileBuffers(file.handle) == 0) error = last_error();
  if (error) {
    ::CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    ::DeleteFileW(path.c_str());
  }
  return error;
}

// Windows has no flush of a folder: the rename itself is asked to reach the disk before
// it returns.
std::error_code move_through(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
      0) {
    return last_error();
  }
  return {};
}

}  // namespace

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  return write_file(path, bytes, CREATE_NEW);
}

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return error;
  remove_stale_temporaries(path.parent_path());
  const std::filesystem::path temp = temporary_sibling(path);
  // A new file only: whatever already bears the name is never written through.
  error = write_file(temp, bytes, CREATE_NEW);
  if (error) return error;
  error = move_through(temp, path);
  if (error) ::DeleteFileW(temp.c_str());
  return error;
}

std::error_code rename_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  {
    const HandleCloser file{::CreateFileW(from.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) return last_error();
    if (::FlushFileBuffers(file.handle) == 0) return last_error();
  }
  return move_through(from, to);
}

std::error_code make_private_folder(const std::filesystem::path& dir) {
  // Under the user's profile the folder inherits an access list for that user alone.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return ec;
}

}  // namespace mavelo::platform
