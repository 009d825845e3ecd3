// Which collaborator operations the server has already applied. The server remembers the
// last `kAppliedOpsKept` of them and, for those it forgot, only the highest revision they
// were applied at. A phone names the revision of the copy it made a change on: that change
// can only have been applied after that revision, so when the revision is not below what
// was forgotten, the remembered list alone answers; otherwise nobody can tell, and the
// change is refused rather than risk applying it a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lan_limits.h"
#include "sharing_state.h"

namespace mavelo::lan {

[[nodiscard]] bool already_applied(const SharingState& state, const std::string& op_uuid);

// True when an operation made on the copy of `seen_revision` (0: not said) is older than what
// the server still remembers, so that whether it was applied can no longer be told.
[[nodiscard]] bool older_than_remembered(const SharingState& state, std::uint64_t seen_revision);

// Remembers `op_uuid` as applied at `revision`; with `trim`, forgets the oldest beyond
// `kAppliedOpsKept`, keeping the highest revision forgotten.
void note_applied(SharingState& state, const std::string& op_uuid, std::uint64_t revision,
                  bool trim);

// After the identifiers were read back without (all) their revisions: the missing ones, the
// oldest, count as applied at `revision`, which is no lower than theirs.
void align_applied_revisions(SharingState& state, std::uint64_t revision);

}  // namespace mavelo::lan
