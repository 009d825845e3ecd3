// Windows: Edge through the registry's App Paths (machine in both registry views, then
// user), then in its known install folders; then Chrome the same way. When neither is
// there, a message box says what to install.
#include <windows.h>

#include <array>
#include <iostream>

#include "browser_locator.h"
#include "wide_text.h"

namespace mavelo::platform::browser_app {

namespace {

std::optional<std::filesystem::path> app_path(HKEY root, DWORD view, const wchar_t* program) {
  const std::wstring key =
      std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program;
  std::array<wchar_t, 4096> value{};
  auto size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | view, nullptr,
                   value.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring path(value.data());
  if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') {
    path = path.substr(1, path.size() - 2);
  }
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return std::filesystem::path(path);
}

std::wstring environment(const wchar_t* name) {
  std::array<wchar_t, 4096> value{};
  const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  return n == 0 || n >= value.size() ? std::wstring() : std::wstring(value.data(), n);
}

// Where the installers put the program when the App Paths entry is missing (a per-user
// install, or one whose entry a cleaning tool removed).
std::optional<std::filesystem::path> install_folder(const wchar_t* vendor_dir,
                                                    const wchar_t* program) {
  for (const wchar_t* base : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
    const std::wstring root = environment(base);
    if (root.empty()) continue;
    const auto candidate = std::filesystem::path(root) / vendor_dir / L"Application" / program;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> find_browser() {
  struct Browser {
    const wchar_t* program;
    const wchar_t* vendor_dir;
  };
  for (const Browser browser :
       {Browser{L"msedge.exe", L"Microsoft\\Edge"}, Browser{L"chrome.exe", L"Google\\Chrome"}}) {
    // A 64-bit host reads the 64-bit view first; a 32-bit installer writes to the other.
    for (const DWORD view :
         {DWORD{0}, DWORD{RRF_SUBKEY_WOW6432KEY}, DWORD{RRF_SUBKEY_WOW6464KEY}}) {
      if (auto found = app_path(HKEY_LOCAL_MACHINE, view, browser.program)) return found;
    }
    if (auto found = app_path(HKEY_CURRENT_USER, 0, browser.program)) return found;
    if (auto found = install_folder(browser.vendor_dir, browser.program)) return found;
  }
  return std::nullopt;
}

void report_missing_browser() {
  const std::string text =
      "MAVELO Civora Pro s'affiche dans Microsoft Edge, qui est introuvable sur cet ordinateur.\n\n"
      "Installez Microsoft Edge (ou Google Chrome), puis relancez MAVELO Civora Pro. "
      "Vos données sont intactes.";
  // Also on the error stream, for a start from a console or a script.
  std::cerr << text << '\n' << std::flush;
  MessageBoxW(nullptr, wide_from_utf8(text).c_str(), L"MAVELO Civora Pro", MB_OK | MB_ICONERROR);
}

void report_browser_failure(const std::string& text, bool dialog) {
  std::cerr << text << '\n' << std::flush;
  if (dialog) {
    MessageBoxW(nullptr, wide_from_utf8(text).c_str(), L"MAVELO Civora Pro", MB_OK | MB_ICONERROR);
  }
}

bool platform_uses_window_class() {
  return false;
}

std::vector<std::string> platform_arguments() {
  return {};
}

}  // namespace mavelo::platform::browser_app
