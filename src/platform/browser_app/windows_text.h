// UTF-8 and the UTF-16 text of the Windows API, for the browser window's Windows files.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace mavelo::platform::browser_app {

// Two passes: the first call, with no output buffer, returns how many UTF-16 units the text needs,
// and the second fills a string of exactly that size; empty input returns before either call.
inline std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Same two-pass sizing as to_wide, in the other direction: count the UTF-8 bytes first, then
// convert into a string of that length.
inline std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// The system's text for an error code, in the user's language.
inline std::string system_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);  // NOLINT
  // A zero length means the system has no text for the code, so e.g. code 1234 gives "erreur
  // 1234".
  std::wstring text = n == 0 ? L"erreur " + std::to_wstring(code) : std::wstring(buffer, n);
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the buffer, which must be released
  // with LocalFree.
  if (buffer != nullptr) LocalFree(buffer);
  // System messages end with a line break; trailing CR, LF and spaces are trimmed so the text fits
  // inside a sentence.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return to_utf8(text);
}

}  // namespace mavelo::platform::browser_app
