// Windows: Chromium-family browsers take the debugging pipe as two inherited handles whose
// values are named on the command line ("--remote-debugging-io-pipes=<read>,<write>", read
// being the handle the browser reads the host's messages from). Only those two handles are
// inherited (an explicit handle list), and the host keeps its own ends uninheritable.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "browser_process.h"
#include "error_text.h"
#include "wide_text.h"

namespace mavelo::platform::browser_app {

namespace {

// Move-only owner of one Win32 handle. reset() closes it only when it is neither null nor
// INVALID_HANDLE_VALUE, so a Handle that holds either value is empty and safe to destroy. A
// moved-from Handle is left null.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = other.h_;
      other.h_ = nullptr;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] HANDLE get() const { return h_; }
  // Exposes the slot so an API can fill it in. Use it only on an empty Handle, because the old
  // value is overwritten without being closed.
  HANDLE* out() { return &h_; }
  void reset() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// Reads GetLastError, so it must run straight after the failing call, before anything else that
// can change the thread's last error.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(
      std::string(what) + " : " +
      error_text(std::error_code(static_cast<int>(GetLastError()), std::system_category())));
}

// One argument quoted the way the C runtime and CommandLineToArgvW read it back.
std::wstring quote_argument(const std::wstring& arg) {
  // A non-empty argument with no space, tab, newline, vertical tab or quote is returned unchanged.
  // An empty argument becomes a pair of quotes so it still counts as one argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Backslashes only need escaping when a quote follows them. Example: a\b" gives "a\b\"",
      // because the lone backslash before b stays single and the quote gets one escaping
      // backslash.
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::string handle_value(HANDLE h) {
  // Inherited handles keep their value in the child; the value fits 32 bits.
  return std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)));
}

class WindowsBrowser final : public BrowserProcess {
 public:
  WindowsBrowser(Handle process, Handle to_browser, Handle from_browser)
      : process_(std::move(process)),
        to_browser_(std::move(to_browser)),
        from_browser_(std::move(from_browser)) {}
  // Closing the write end first lets the browser see the end of its input. It then gets 10 seconds
  // to exit, and a killed browser gets 5 more.
  ~WindowsBrowser() override {
    to_browser_.reset();
    if (!wait_for_exit(std::chrono::seconds(10))) {
      kill();
      wait_for_exit(std::chrono::seconds(5));
    }
  }
  WindowsBrowser(const WindowsBrowser&) = delete;
  WindowsBrowser& operator=(const WindowsBrowser&) = delete;
  WindowsBrowser(WindowsBrowser&&) = delete;
  WindowsBrowser& operator=(WindowsBrowser&&) = delete;

  // Each write is capped at 1 MiB (1 << 20 = 1048576 bytes) so the length fits a DWORD. Partial
  // writes loop until done. After close_writing the null handle makes every call return false.
  bool write_all(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20U));
      if (to_browser_.get() == nullptr ||
          WriteFile(to_browser_.get(), bytes.data(), chunk, &written, nullptr) == FALSE) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }
  // Blocks until bytes arrive. A return of 0 means end or failure, for example a broken pipe once
  // the browser's end is gone.
  std::size_t read_some(char* buffer, std::size_t size) override {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 20U));
    if (ReadFile(from_browser_.get(), buffer, want, &got, nullptr) == FALSE) return 0;
    return got;
  }
  void close_writing() override { to_browser_.reset(); }
  // True only when the process has exited within the limit. A timeout or a failed wait both give
  // false.
  bool wait_for_exit(std::chrono::milliseconds limit) override {
    return WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  }
  void kill() override { TerminateProcess(process_.get(), 1); }
  [[nodiscard]] std::uint32_t process_id() const override { return GetProcessId(process_.get()); }

 private:
  Handle process_;
  Handle to_browser_;
  Handle from_browser_;
};

}  // namespace

std::unique_ptr<BrowserProcess> BrowserProcess::start(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args) {
  // Both pipes are created inheritable. The host's two ends are then cleared, so only the child's
  // ends can be inherited.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle child_read;
  Handle host_write;
  Handle host_read;
  Handle child_write;
  if (CreatePipe(child_read.out(), host_write.out(), &inheritable, 0) == FALSE ||
      CreatePipe(host_read.out(), child_write.out(), &inheritable, 0) == FALSE) {
    fail("tube de pilotage indisponible");
  }
  SetHandleInformation(host_write.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(host_read.get(), HANDLE_FLAG_INHERIT, 0);

  std::wstring command_line = quote_argument(program.wstring());
  for (const auto& a : args) command_line += L" " + quote_argument(wide_from_utf8(a));
  command_line += L" " + quote_argument(wide_from_utf8(
                             "--remote-debugging-io-pipes=" + handle_value(child_read.get()) + "," +
                             handle_value(child_write.get())));

  // This first call only reports the buffer size the list needs.
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());  // NOLINT
  if (InitializeProcThreadAttributeList(list, 1, 0, &list_size) == FALSE) {
    fail("lancement du navigateur impossible");
  }
  // With bInheritHandles TRUE, this list limits inheritance to exactly these two handles.
  std::array<HANDLE, 2> inherited{child_read.get(), child_write.get()};
  if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                sizeof(HANDLE) * inherited.size(), nullptr, nullptr) == FALSE) {
    DeleteProcThreadAttributeList(list);
    fail("lancement du navigateur impossible");
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.lpAttributeList = list;
  PROCESS_INFORMATION info{};
  // CreateProcessW may modify the command-line buffer, so it gets the string's writable data
  // rather than a const copy.
  const BOOL started =
      CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo, &info);
  // The error is saved before DeleteProcThreadAttributeList can overwrite it, and restored so
  // fail() reports the launch error.
  const DWORD error = GetLastError();
  DeleteProcThreadAttributeList(list);
  if (started == FALSE) {
    SetLastError(error);
    fail("lancement du navigateur impossible");
  }
  // The host keeps only the process handle. Closing the child's pipe ends here means the host's
  // read ends once the browser's copies are gone.
  CloseHandle(info.hThread);
  child_read.reset();
  child_write.reset();
  return std::make_unique<WindowsBrowser>(Handle(info.hProcess), std::move(host_write),
                                          std::move(host_read));
}

// Automated runs drive the browser window on Linux only.
std::unique_ptr<ByteChannel> inherited_test_channel() {
  return nullptr;
}

namespace {
std::function<void()>* g_on_request = nullptr;  // set once, before any console event

// Returning TRUE for Ctrl+C, Ctrl+Break and close marks the event handled and runs the stored
// request. Any other event returns FALSE and is passed on.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    if (g_on_request != nullptr) (*g_on_request)();
    return TRUE;
  }
  return FALSE;
}
}  // namespace

void watch_termination_requests(std::function<void()> on_request) {
  // A window-less GUI process gets console events only when started from a console; the
  // browser handles the session's end for its own window.
  static std::function<void()> stored;
  stored = std::move(on_request);
  g_on_request = &stored;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace mavelo::platform::browser_app
