#include "sharing_operations.h"

#include "bounded_json.h"
#include "command_registry.h"
#include "json_text.h"
#include "pending_changes.h"
#include "sessions.h"
#include "snapshot_routes.h"

namespace mavelo::lan {

Json sharing_status(const SharingState& state, bool running, std::int64_t now) {
  return Json{
      {"actif", running},
      {"ip", state.ip},
      {"port", state.port},
      {"url_base", running ? "http://" + state.ip + ":" + std::to_string(state.port) : ""},
      {"sessions", active_sessions(state, now)},
      {"revision", state.revision},
  };
}

std::string status_text(SharedHostState& shared, const SharingServices& services) {
  const std::lock_guard lock(shared.mutex);
  return json_text(sharing_status(shared.state, shared.running.load(), services.now()));
}

std::string publish_snapshot(SharedHostState& shared, const std::string& snapshot_json) {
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
  // changes are gone for good, never handed over again.
  if (confirm_changes(shared.state, lot)) services.files.store_pending(shared.state);
  return json_text(Json{{"ok", true}, {"restantes", shared.state.mutations.size()}});
}

void revoke_session(SharedHostState& shared, const SharingServices& services,
                    std::string_view token) {
  const std::lock_guard lock(shared.mutex);
  revoke_token(shared.state, token);
  services.files.store_state(shared.state);
}

}  // namespace mavelo::lan
