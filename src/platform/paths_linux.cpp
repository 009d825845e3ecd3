/*
 * Resolves the folders of paths.h on Linux from environment variables alone, where an unset
 * variable and one set to an empty string count the same. The documents folder is
 * $XDG_DOCUMENTS_DIR, else $HOME/Documents, but both are used only when $HOME is set. Without
 * $HOME it falls back to the data root, then to the working directory.
 */
#include <cstdlib>
#include <string>

#include "identity.h"
#include "paths.h"

namespace mavelo::platform {

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read-only use
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::filesystem::path documents_base_dir() {
  const std::string home = env("HOME");
  if (!home.empty()) {
    const std::string xdg_docs = env("XDG_DOCUMENTS_DIR");
    if (!xdg_docs.empty()) return xdg_docs;
    return std::filesystem::path(home) / "Documents";
  }
  auto data = app_data_root();
  if (!data.empty()) return data;
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : cwd;
}

std::filesystem::path app_data_root() {
  const std::string xdg = env("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg;
  const std::string home = env("HOME");
  if (!home.empty()) return std::filesystem::path(home) / ".local" / "share";
  return {};
}

std::filesystem::path app_data_dir() {
  auto root = app_data_root();
  if (root.empty()) {
    std::error_code ec;
    // On failure current_path leaves root empty, so the result is the bare identifier, a path
    // relative to the working directory.
    root = std::filesystem::current_path(ec);
  }
  return root / identity::kIdentifier;
}

}  // namespace mavelo::platform
