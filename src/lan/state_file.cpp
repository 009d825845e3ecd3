#include "state_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "bounded_json.h"
#include "files.h"
#include "json_fields.h"
#include "json_text.h"
#include "pending_changes.h"

namespace mavelo::lan {

namespace {

Json read_json(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  return parse_bounded(text.str(), kMaxDocumentDepth);  // discarded when not JSON or too deep
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  return !platform::replace_file_atomically(path, text);
}

void StateFiles::store_state(const SharingState& state) const {
  if (folder_.empty()) return;
  Json applied = Json::array();
  for (const auto& op : state.applied_op_uuids) applied.push_back(op);
  const Json content{
      {"applied_op_uuids", std::move(applied)},
      {"revision", state.revision},
      {"sessions", state.sessions},
  };
  write_file_atomically(folder_ / kStateFileName, json_text(content));
}

void StateFiles::store_pending(const SharingState& state) const {
  if (folder_.empty()) return;
  write_file_atomically(folder_ / kPendingFileName, json_text(pending_to_json(state)));
}

void StateFiles::load_state(SharingState& state, std::int64_t now) const {
  if (folder_.empty()) return;
  const Json saved = read_json(folder_ / kStateFileName);
  if (!saved.is_object()) return;
  if (const auto it = saved.find("sessions"); it != saved.end() && it->is_array()) {
    Json sessions = Json::array();
    for (const Json& session : *it) {
      if (!session.is_object() || true_field(session, "revoquee")) continue;
      if (millis_field(session, "expire_le_ms").value_or(0) > now) sessions.push_back(session);
    }
    state.sessions = std::move(sessions);
  }
  if (const auto it = saved.find("applied_op_uuids"); it != saved.end() && it->is_array()) {
    state.applied_op_uuids.clear();
    for (const Json& op : *it) {
      if (op.is_string()) state.applied_op_uuids.push_back(op.get<std::string>());
    }
  }
  if (const auto revision = whole_field(saved, "revision")) {
    state.revision = std::max(state.revision, *revision);
  }
}

void StateFiles::restore_pending_once(SharingState& state) const {
  if (state.pending_restored) return;
  state.pending_restored = true;
  if (folder_.empty()) return;
  restore_pending(state, read_json(folder_ / kPendingFileName));
}

}  // namespace mavelo::lan
