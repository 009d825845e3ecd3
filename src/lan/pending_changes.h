// Changes the server makes to the owner's accounts and invitations, remembered until
// the owner's pull so that they survive a restart and are laid again over the copy
// the owner publishes next.
#pragma once

#include <string_view>

#include "sharing_state.h"

namespace mavelo::lan {

// Sets the invitation's `statut` and remembers it; true when the value changed.
bool set_invitation_statut(SharingState& state, Json& invitation, std::string_view statut);

// First access: the collaborator's own salt and hashes replace the provisional ones.
void personalise_account(SharingState& state, Json& account, const std::string& sel_hex,
                         const std::string& pin_hash_hex, const std::string& mdp_hash_hex);

// Lays the remembered changes over the current accounts and invitations; raises the
// matching changed flag when at least one record took a change.
void lay_pending_over(SharingState& state);

// Applies every queued change to the tables, in queue order.
void replay_queue(SharingState& state);

// Content of the pending-changes file, and its reading back (queued changes first,
// then the remembered account and invitation changes).
[[nodiscard]] Json pending_to_json(const SharingState& state);
void restore_pending(SharingState& state, const Json& saved);

}  // namespace mavelo::lan
