// Wide paths end to end: a narrow path on Windows is in the system's code page, which
// cannot name "C:\Users\Zoë-李\…".
#include <windows.h>

#include "files.h"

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

}  // namespace

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  return write_file(path, bytes, CREATE_NEW);
}

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return error;
  std::filesystem::path temp = path;
  temp += L".tmp";
  error = write_file(temp, bytes, CREATE_ALWAYS);
  if (error) return error;
  if (::MoveFileExW(temp.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = last_error();
    ::DeleteFileW(temp.c_str());
  }
  return error;
}

std::error_code make_private_folder(const std::filesystem::path& dir) {
  // Under the user's profile the folder inherits an access list for that user alone.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return ec;
}

}  // namespace mavelo::platform
