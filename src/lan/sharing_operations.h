// The owner-side operations on the sharing state that do not need the network:
// status, publishing a snapshot, the pull and its confirmation, revoking a session. Each takes the
// sharing-state mutex for its whole duration.
#pragma once

#include <string>
#include <string_view>

#include "request_router.h"
#include "sharing_state.h"

namespace mavelo::lan {

// The sharing status: `actif`, `ip`, `port`, `url_base`, `sessions`, `revision`, and
// `fichiers_illisibles` (file name, where it was set aside, when) when a state file was
// found damaged.
// The caller holds the mutex.
[[nodiscard]] Json sharing_status(const SharingState& state, bool running, std::int64_t now);

[[nodiscard]] std::string status_text(SharedHostState& shared, const SharingServices& services);

// Applies the snapshot; throws CommandFailure "Snapshot JSON invalide : …" when the
// text is not JSON. Returns {"ok":true,"revision":n} as text.
[[nodiscard]] std::string publish_snapshot(SharedHostState& shared,
                                           const std::string& snapshot_json);

// The pull result as text, with its mark `lot`; nothing is removed (see confirm_text).
[[nodiscard]] std::string pull_text(SharedHostState& shared, const SharingServices& services);

inline constexpr std::string_view kConfirmationNotStored =
    "Confirmation non enregistrée : écriture impossible sur le disque. Les changements reçus "
    "restent en attente sur le serveur.";

// The owner stored what the pull marked `lot` handed over: those changes are removed and
// the pending-changes file rewritten; when it cannot be, they stay and CommandFailure
// carries the text above. Returns {"ok":true,"restantes":n} as text, n being
// the queued changes still waiting.
[[nodiscard]] std::string confirm_text(SharedHostState& shared, const SharingServices& services,
                                       std::uint64_t lot);

void revoke_session(SharedHostState& shared, const SharingServices& services,
                    std::string_view token);

}  // namespace mavelo::lan
