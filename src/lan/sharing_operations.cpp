#include "sharing_operations.h"

#include "command_registry.h"
#include "sessions.h"
#include "snapshot_routes.h"

namespace mavelo::lan {

namespace {

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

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
  return dump(sharing_status(shared.state, shared.running.load(), services.now()));
}

std::string publish_snapshot(SharedHostState& shared, const std::string& snapshot_json) {
  Json snapshot;
  try {
    snapshot = Json::parse(snapshot_json);
  } catch (const Json::parse_error& e) {
    throw CommandFailure(std::string("Snapshot JSON invalide : ") + e.what());
  }
  const std::lock_guard lock(shared.mutex);
  apply_snapshot(shared.state, snapshot);
  return dump(Json{{"ok", true}, {"revision", shared.state.revision}});
}

std::string pull_text(SharedHostState& shared, const SharingServices& services) {
  const std::lock_guard lock(shared.mutex);
  services.files.restore_pending_once(shared.state);
  const Json result = pull_changes(shared.state, services.now());
  services.files.store_pending(shared.state);
  return dump(result);
}

void revoke_session(SharedHostState& shared, const SharingServices& services,
                    std::string_view token) {
  const std::lock_guard lock(shared.mutex);
  revoke_token(shared.state, token);
  services.files.store_state(shared.state);
}

}  // namespace mavelo::lan
