// Windows: the profile folder (USERPROFILE) for documents, the local application data
// folder (LOCALAPPDATA) for the application's own files. Both are read wide, so that a
// user named "Zoë" or "李" gets the folders that really exist.
#include <cstdlib>
#include <string>

#include "identity.h"
#include "paths.h"

namespace mavelo::platform {

namespace {

std::wstring env(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);  // NOLINT(concurrency-mt-unsafe): read-only use
  return value == nullptr ? std::wstring() : std::wstring(value);
}

std::filesystem::path working_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : cwd;
}

}  // namespace

std::filesystem::path documents_base_dir() {
  const std::wstring profile = env(L"USERPROFILE");
  if (!profile.empty()) return std::filesystem::path(profile) / L"Documents";
  const std::wstring local = env(L"LOCALAPPDATA");
  if (!local.empty()) return local;
  return working_directory();
}

std::filesystem::path app_data_root() {
  const std::wstring local = env(L"LOCALAPPDATA");
  if (local.empty()) return {};
  return std::filesystem::path(local) / L"MAVELO";
}

std::filesystem::path app_data_dir() {
  auto root = app_data_root();
  if (root.empty()) root = working_directory();
  return root / identity::kIdentifier;
}

}  // namespace mavelo::platform
