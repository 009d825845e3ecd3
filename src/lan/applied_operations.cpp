/*
 * Keeps two parallel deques in SharingState, operation identifiers and the revisions they were
 * applied at, one index per operation, with forgotten_through holding the highest revision of any
 * pair trimmed off the front. already_applied scans the identifiers linearly.
 */
#include "applied_operations.h"

#include <algorithm>

namespace mavelo::lan {

bool already_applied(const SharingState& state, const std::string& op_uuid) {
  return std::find(state.applied_op_uuids.begin(), state.applied_op_uuids.end(), op_uuid) !=
         state.applied_op_uuids.end();
}

bool older_than_remembered(const SharingState& state, std::uint64_t seen_revision) {
  return seen_revision < state.forgotten_through;
}

void note_applied(SharingState& state, const std::string& op_uuid, std::uint64_t revision,
                  bool trim) {
  // Aligning first keeps both deques the same length, so the pair pushed below and each pair
  // popped while trimming stay matched.
  align_applied_revisions(state, revision);
  state.applied_op_uuids.push_back(op_uuid);
  state.applied_revisions.push_back(revision);
  if (!trim) return;
  while (state.applied_op_uuids.size() > kAppliedOpsKept) {
    // max keeps forgotten_through from moving back if an older revision is trimmed after a newer
    // one.
    state.forgotten_through = std::max(state.forgotten_through, state.applied_revisions.front());
    state.applied_op_uuids.pop_front();
    state.applied_revisions.pop_front();
  }
}

void align_applied_revisions(SharingState& state, std::uint64_t revision) {
  while (state.applied_revisions.size() > state.applied_op_uuids.size()) {
    state.applied_revisions.pop_front();
  }
  while (state.applied_revisions.size() < state.applied_op_uuids.size()) {
    state.applied_revisions.push_front(revision);
  }
}

}  // namespace mavelo::lan
