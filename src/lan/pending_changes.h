// Changes waiting for the owner: the collaborators' accepted changes, and what the server
// changed in the owner's accounts and invitations. They are kept (and stored in the
// pending-changes file) until the owner confirms that it stored them, so that they
// survive a restart and a crash of the owner's page in the middle of a pull, and are laid
// again over the copy the owner publishes next.
#pragma once

#include <cstdint>
#include <string_view>

#include "sharing_state.h"

namespace mavelo::lan {

// Sets the invitation's `statut` and remembers it; true when the value changed.
bool set_invitation_statut(SharingState& state, Json& invitation, std::string_view statut);

// First access: the collaborator's own salt and hashes replace the provisional ones.
void personalise_account(SharingState& state, Json& account, const std::string& sel_hex,
                         const std::string& pin_hash_hex, const std::string& mdp_hash_hex);

// Appends an accepted change to the queue under the next sequence number (`seq`).
void queue_change(SharingState& state, Json change);

// Lays the remembered changes over the current accounts and invitations; raises the
// matching changed flag when at least one record took a change.
void lay_pending_over(SharingState& state);

// Applies every queued change to the tables, in queue order.
void replay_queue(SharingState& state);

// The pull: every change still waiting (those handed over before and not confirmed
// included), `comptes_maj` and `invitations_maj` when changed, the active sessions, the
// revision, and `lot`, the mark the owner confirms once it has stored all of it. Nothing
// is removed here.
[[nodiscard]] Json pull_changes(SharingState& state, std::int64_t now);

// The owner stored what a pull handed over under `lot`: removes those changes (and only
// those: a change that arrived after that pull stays). A mark above the last one handed
// over counts as that one. True when something was removed.
bool confirm_changes(SharingState& state, std::uint64_t lot);

// True when something is waiting for the owner.
[[nodiscard]] bool has_pending(const SharingState& state);

// Content of the pending-changes file, and its reading back (the file's changes first,
// then any already in memory).
[[nodiscard]] Json pending_to_json(const SharingState& state);
void restore_pending(SharingState& state, const Json& saved);

}  // namespace mavelo::lan
