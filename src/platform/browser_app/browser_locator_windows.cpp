// Windows: Edge through the registry's App Paths (machine, then user), then Chrome the
// same way. When neither is there, a message box says what to install.
#include <windows.h>

#include <array>
#include <iostream>

#include "browser_locator.h"
#include "wide_text.h"

namespace mavelo::platform::browser_app {

namespace {

std::optional<std::filesystem::path> app_path(HKEY root, const wchar_t* program) {
  const std::wstring key =
      std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program;
  std::array<wchar_t, 4096> value{};
  auto size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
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

}  // namespace

std::optional<std::filesystem::path> find_browser() {
  for (const wchar_t* program : {L"msedge.exe", L"chrome.exe"}) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      if (auto found = app_path(root, program)) return found;
    }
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
