// The files in which the sharing state survives a restart, under the application's
// data folder: `wifi_state.json` (sessions, applied operations, revision) and
// `wifi_pending.json` (changes accepted but not yet pulled by the owner). Both are
// written whole through a temporary file and a rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "sharing_state.h"

namespace mavelo::lan {

inline constexpr std::string_view kStateFileName = "wifi_state.json";
inline constexpr std::string_view kPendingFileName = "wifi_pending.json";

class StateFiles {
 public:
  // An empty folder means the platform has no data folder: nothing is read or written.
  explicit StateFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

  // Failures are ignored: the state in memory stays authoritative.
  void store_state(const SharingState& state) const;
  void store_pending(const SharingState& state) const;

  // Sessions still valid at `now` (those already in memory kept as they are), applied
  // operations, and the larger revision.
  void load_state(SharingState& state, std::int64_t now) const;

  // Once per process: the changes not yet pulled before the last stop.
  void restore_pending_once(SharingState& state) const;

 private:
  std::filesystem::path folder_;
};

// Writes `text` to `path` whole or not at all (temporary file, flush to disk, rename).
bool write_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace mavelo::lan
