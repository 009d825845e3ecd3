// Windows opener: ShellExecuteExW for files and links, CreateProcessW for programs.
// Neither goes through a command interpreter, so "&", "|" or "^" in a link or a file
// name stay characters of that link or name.
#include <windows.h>
// Need the types of windows.h.
#include <objbase.h>
#include <shellapi.h>

#include "open_external.h"
#include "wide_text.h"

namespace mavelo::platform {

namespace {

std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

// One argument quoted so that the program's own command-line parsing (the rules of
// CommandLineToArgvW and of the C runtime) gives it back unchanged.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      line.append(backslashes * 2, L'\\');  // doubled before the closing quote
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

// A program's own exit status, as the reason of a failed start.
class ExitStatusCategory final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "exit status"; }
  [[nodiscard]] std::string message(int code) const override {
    return "le programme d'ouverture a échoué (code " + std::to_string(code) + ")";
  }
};

const std::error_category& exit_status_category() {
  static const ExitStatusCategory category;
  return category;
}

class ComApartment {
 public:
  ComApartment()
      : ok_(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (ok_) ::CoUninitialize();
  }

 private:
  bool ok_;
};

std::wstring command_line_of(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const auto& arg : argv) {
    if (!line.empty()) line += L' ';
    append_quoted(line, wide_from_utf8(arg));
  }
  return line;
}

// Starts the program without a console window and with nothing inherited; it is found on
// PATH like a shell would. The process handle is returned to the caller to wait on or close.
std::error_code spawn(const std::vector<std::string>& argv, PROCESS_INFORMATION& process) {
  if (argv.empty()) return std::make_error_code(std::errc::invalid_argument);
  std::wstring line = command_line_of(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                       CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT,
                       nullptr, nullptr, &startup, &process) == 0) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return {static_cast<int>(code), std::system_category()};
  }
  ::CloseHandle(process.hThread);
  return {};
}

}  // namespace

std::error_code start_detached(const std::vector<std::string>& argv) {
  PROCESS_INFORMATION process{};
  if (const auto error = spawn(argv, process)) return error;
  ::CloseHandle(process.hProcess);
  return {};
}

std::error_code start_and_check(const std::vector<std::string>& argv,
                                std::chrono::milliseconds patience) {
  PROCESS_INFORMATION process{};
  if (const auto error = spawn(argv, process)) return error;
  std::error_code result;
  if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(patience.count())) ==
      WAIT_OBJECT_0) {
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code) != 0 && code != 0) {
      result = {static_cast<int>(code), exit_status_category()};
    }
  }
  ::CloseHandle(process.hProcess);
  return result;
}

// The shell reports a missing association or an unreadable file at once, so its answer
// is the check.
std::error_code open_file_checked(const std::string& file) {
  return open_with_default_program(file);
}

std::error_code open_with_default_program(const std::string& target) {
  const ComApartment com;
  const std::wstring file = wide_from_utf8(target);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&info) == 0) return last_error();
  return {};
}

}  // namespace mavelo::platform
