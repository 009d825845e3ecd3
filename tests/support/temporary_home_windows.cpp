#include <windows.h>

#include <cstdlib>
#include <random>

#include "support/temporary_home.h"
#include "utf8_text.h"

namespace mavelo::testing {

namespace fs = std::filesystem;

namespace {

std::optional<std::wstring> read_env(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);  // NOLINT(concurrency-mt-unsafe)
  return value == nullptr ? std::nullopt : std::optional(std::wstring(value));
}

void write_env(const std::wstring& name, const std::optional<std::wstring>& value) {
  // _wputenv keeps the C runtime's copy, which _wgetenv reads, in step with the process's.
  const std::wstring entry = name + L"=" + value.value_or(L"");
  ::_wputenv(entry.c_str());
}

}  // namespace

TemporaryHome::TemporaryHome() {
  std::random_device random;
  // A name that is not ASCII, like many users' own: the paths must survive it.
  dir_ = fs::temp_directory_path() / (L"mavelo-home-Zo\u00eb-\u674e-" + std::to_wstring(random()));
  fs::create_directories(dir_ / L"AppData" / L"Local");
  for (const char* name : {"USERPROFILE", "LOCALAPPDATA"}) {
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const auto value = read_env(wide.c_str());
    saved_.emplace_back(name, value ? std::optional(utf8_from_path(*value)) : std::nullopt);
  }
  write_env(L"USERPROFILE", dir_.wstring());
  write_env(L"LOCALAPPDATA", (dir_ / L"AppData" / L"Local").wstring());
}

TemporaryHome::~TemporaryHome() {
  for (const auto& [name, value] : saved_) {
    const std::wstring wide(name.begin(), name.end());
    write_env(wide, value ? std::optional(path_from_utf8(*value).wstring()) : std::nullopt);
  }
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

}  // namespace mavelo::testing
