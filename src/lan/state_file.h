// The files in which the sharing state survives a restart, under the application's
// data folder: `wifi_state.json` (sessions, applied operations, revision) and
// `wifi_pending.json` (changes accepted but not yet pulled by the owner). Both are
// written whole through a temporary file and a rename, and sealed (sealed_text.h) so
// that a damaged one is recognised when read back.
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

  // True once the file is on the disk (or when there is no folder to write to). A false
  // leaves the file as it was: the caller takes back what it cannot keep.
  [[nodiscard]] bool store_state(SharingState& state) const;
  [[nodiscard]] bool store_pending(SharingState& state) const;

  // Sessions still valid at `now` (those already in memory kept as they are), applied
  // operations, and the larger revision. An unreadable file is set aside and brings
  // nothing: its phones sign in again.
  void load_state(SharingState& state, std::int64_t now) const;

  // Once per process: the changes not yet pulled before the last stop. An unreadable
  // file is set aside and brings nothing; the operations it held are no longer counted
  // as applied, so that the phones' resends are taken again.
  void restore_pending_once(SharingState& state) const;

 private:
  std::filesystem::path folder_;
};

// Writes `text` to `path` whole or not at all (temporary file, flush to disk, rename).
[[nodiscard]] bool write_file_atomically(const std::filesystem::path& path, std::string_view text);

// Where an unreadable file named `name`, found at `when_ms`, is set aside in `folder`:
// "wifi_pending.illisible-2026-01-31-080509.json", with "-2", "-3"… when that is taken.
[[nodiscard]] std::filesystem::path unreadable_copy_name(const std::filesystem::path& folder,
                                                         std::string_view name,
                                                         std::int64_t when_ms);

}  // namespace mavelo::lan
