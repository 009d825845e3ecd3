/*
 * Gives a test a fresh home folder. The constructor makes a unique directory, saves HOME and
 * XDG_DOCUMENTS_DIR, points HOME at the directory and unsets the other. The destructor restores
 * both, unsetting any that was absent, and deletes the folder.
 */
#include <unistd.h>

#include <cstdlib>

#include "support/temporary_home.h"

namespace mavelo::testing {

namespace fs = std::filesystem;

TemporaryHome::TemporaryHome() {
  std::string pattern = (fs::temp_directory_path() / "mavelo-home-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the directory.
  dir_ = ::mkdtemp(pattern.data());
  for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR"}) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    saved_.emplace_back(name, value == nullptr ? std::nullopt : std::optional(value));
  }
  ::setenv("HOME", dir_.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  ::unsetenv("XDG_DOCUMENTS_DIR");    // NOLINT(concurrency-mt-unsafe)
}

TemporaryHome::~TemporaryHome() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    } else {
      ::unsetenv(name.c_str());  // NOLINT(concurrency-mt-unsafe)
    }
  }
  std::error_code ignored;
  // Owner rights are added back to the folder itself first, so a test that took them away does not
  // block its removal.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dir_, ignored);
}

}  // namespace mavelo::testing
