// Windows: a named mutex says a window runs on this profile, and a named event beside it
// is how a later start asks it to come forward. Both names derive from the profile's folder.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cwctype>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "error_text.h"
#include "single_instance.h"
#include "wide_text.h"

namespace mavelo::platform::browser_app {

namespace {

// One name for every data folder of the session: what the installer checks.
constexpr const wchar_t* kRunningMutex = L"Local\\mavelo-civora-pro-en-cours";

std::wstring object_name(const std::filesystem::path& dir, const wchar_t* what) {
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a of the folder, case folded
  for (wchar_t c : dir.wstring()) {
    hash ^= static_cast<std::uint64_t>(towlower(c));
    hash *= 1099511628211ULL;
  }
  return std::wstring(L"Local\\mavelo-civora-") + what + L"-" + std::to_wstring(hash);
}

class WindowsInstance final : public SingleInstance {
 public:
  WindowsInstance(HANDLE mutex, HANDLE wake)
      : mutex_(mutex),
        wake_(wake),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        // The installer and the update hand-off look for this name to see a running copy.
        running_(CreateMutexW(nullptr, FALSE, kRunningMutex)) {
    watcher_ = std::thread([this] {
      const std::array<HANDLE, 2> handles{wake_, stop_};
      while (WaitForMultipleObjects(2, handles.data(), FALSE, INFINITE) == WAIT_OBJECT_0) {
        woken();
      }
    });
  }
  ~WindowsInstance() override {
    SetEvent(stop_);
    if (watcher_.joinable()) watcher_.join();
    CloseHandle(stop_);
    CloseHandle(wake_);
    CloseHandle(mutex_);
    if (running_ != nullptr) CloseHandle(running_);
  }
  WindowsInstance(const WindowsInstance&) = delete;
  WindowsInstance& operator=(const WindowsInstance&) = delete;
  WindowsInstance(WindowsInstance&&) = delete;
  WindowsInstance& operator=(WindowsInstance&&) = delete;

 private:
  HANDLE mutex_;
  HANDLE wake_;
  HANDLE stop_;
  HANDLE running_;
  std::thread watcher_;
};

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::filesystem::path& dir) {
  const std::wstring wake_name = object_name(dir, L"reveil");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, object_name(dir, L"fenetre").c_str());
  if (mutex == nullptr) {
    throw std::runtime_error(
        "verrou de l'application impossible : " +
        error_text(std::error_code(static_cast<int>(GetLastError()), std::system_category())));
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    // The running window may take the foreground from this start.
    AllowSetForegroundWindow(ASFW_ANY);
    HANDLE wake = OpenEventW(EVENT_MODIFY_STATE, FALSE, wake_name.c_str());
    if (wake != nullptr) {
      SetEvent(wake);
      CloseHandle(wake);
    }
    return nullptr;
  }
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, wake_name.c_str());
  if (wake == nullptr) {
    const DWORD error = GetLastError();
    CloseHandle(mutex);
    throw std::runtime_error(
        "verrou de l'application impossible : " +
        error_text(std::error_code(static_cast<int>(error), std::system_category())));
  }
  return std::make_unique<WindowsInstance>(mutex, wake);
}

}  // namespace mavelo::platform::browser_app
