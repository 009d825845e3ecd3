/*
 * Builds the owner-facing texts over SharedHostState, each under its mutex: the status, publishing
 * a snapshot, the pull and its confirmation, and revoking a session. Pull and confirm first call
 * restore_pending_once, so changes stored before a restart are handed over too. Confirm keeps its
 * removal only when the pending file can be rewritten, otherwise it takes the state back from a
 * checkpoint and throws.
 */
#include "sharing_operations.h"

#include <tuple>

#include "bounded_json.h"
#include "command_registry.h"
#include "json_text.h"
#include "pending_changes.h"
#include "sessions.h"
#include "snapshot_routes.h"
#include "state_checkpoint.h"

namespace mavelo::lan {

Json sharing_status(const SharingState& state, bool running, std::int64_t now) {
  Json status{
      {"actif", running},
      {"ip", state.ip},
      {"port", state.port},
      {"url_base", running ? "http://" + state.ip + ":" + std::to_string(state.port) : ""},
      {"sessions", active_sessions(state, now)},
      {"revision", state.revision},
  };
  // The key appears only when a state file was found unreadable.
  if (!state.fichiers_illisibles.empty()) {
    Json files = Json::array();
    for (const auto& file : state.fichiers_illisibles) {
      files.push_back(Json{
          {"fichier", file.fichier}, {"mis_de_cote", file.mis_de_cote}, {"le_ms", file.le_ms}});
    }
    status["fichiers_illisibles"] = std::move(files);
  }
  return status;
}

std::string status_text(SharedHostState& shared, const SharingServices& services) {
  const std::lock_guard lock(shared.mutex);
  return json_text(sharing_status(shared.state, shared.running.load(), services.now()));
}

std::string publish_snapshot(SharedHostState& shared, const std::string& snapshot_json) {
  // Depth is checked on the raw text before parsing, so an overly nested text is refused without
  // being built.
  if (!nesting_within(snapshot_json, kMaxDocumentDepth)) {
    throw CommandFailure("Snapshot JSON invalide : imbrication au-delà de " +
                         std::to_string(kMaxDocumentDepth) + " niveaux");
  }
  Json snapshot;
  try {
    snapshot = Json::parse(snapshot_json);
  } catch (const Json::parse_error& e) {
    throw CommandFailure(std::string("Snapshot JSON invalide : ") + e.what());
  }
  // Parsing is done before the lock, so a large snapshot does not hold up the routes while it is
  // read.
  const std::lock_guard lock(shared.mutex);
  apply_snapshot(shared.state, snapshot);
  return json_text(Json{{"ok", true}, {"revision", shared.state.revision}});
}

std::string pull_text(SharedHostState& shared, const SharingServices& services) {
  const std::lock_guard lock(shared.mutex);
  services.files.restore_pending_once(shared.state);
  return json_text(pull_changes(shared.state, services.now()));
}

std::string confirm_text(SharedHostState& shared, const SharingServices& services,
                         std::uint64_t lot) {
  const std::lock_guard lock(shared.mutex);
  services.files.restore_pending_once(shared.state);
  // The file is rewritten before the answer: once the owner hears "ok", the confirmed
  // changes are gone for good, never handed over again. Until then they stay, to be
  // confirmed again.
  StateCheckpoint before(shared.state);
  // The file is written only when something was removed; a confirmation that removes nothing
  // answers ok without writing.
  if (confirm_changes(shared.state, lot) && !services.files.store_pending(shared.state)) {
    before.restore(shared.state);
    throw CommandFailure(std::string(kConfirmationNotStored));
  }
  // restantes counts only the queued changes, not the account or invitation changes.
  return json_text(Json{{"ok", true}, {"restantes", shared.state.mutations.size()}});
}

void revoke_session(SharedHostState& shared, const SharingServices& services,
                    std::string_view token) {
  const std::lock_guard lock(shared.mutex);
  revoke_token(shared.state, token);
  // The revocation holds in memory either way; the file catches up with the next store.
  std::ignore = services.files.store_state(shared.state);
}

}  // namespace mavelo::lan
