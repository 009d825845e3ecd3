#include "state_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "applied_operations.h"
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
      {"applied_revisions", state.applied_revisions},
      {"forgotten_through", state.forgotten_through},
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
    // Sharing stopped and started again in the same process: the sessions in memory are
    // newer than the file (activity since the last store, revocations by a check) and are
    // kept as they are; the file only brings back those this process does not know.
    const auto in_memory = [&](const std::string& token) -> const Json* {
      for (const Json& session : state.sessions) {
        if (text_field(session, "token") == token) return &session;
      }
      return nullptr;
    };
    Json sessions = Json::array();
    const auto keep = [&](const Json& session) {
      if (!session.is_object() || true_field(session, "revoquee")) return;
      if (millis_field(session, "expire_le_ms").value_or(0) > now) sessions.push_back(session);
    };
    for (const Json& session : *it) {
      const Json* known = in_memory(text_field(session, "token"));
      if (known != nullptr) {
        keep(*known);
        continue;
      }
      // The file's activity times are stored only now and then, and the time the process
      // was down is nobody's inactivity: a session brought back starts its idle time afresh.
      Json reloaded = session;
      if (reloaded.is_object()) reloaded["derniere_activite_ms"] = now;
      keep(reloaded);
    }
    for (const Json& session : state.sessions) {
      const std::string token = text_field(session, "token");
      const bool in_file = std::any_of(it->begin(), it->end(), [&](const Json& saved_session) {
        return text_field(saved_session, "token") == token;
      });
      if (!in_file) keep(session);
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
  // A file from an older version has no revisions: its operations count as applied at the
  // current revision, which no change they could match is older than.
  if (const auto it = saved.find("applied_revisions"); it != saved.end() && it->is_array()) {
    state.applied_revisions.clear();
    for (const Json& revision : *it) {
      if (revision.is_number_unsigned())
        state.applied_revisions.push_back(revision.get<std::uint64_t>());
    }
  }
  align_applied_revisions(state, state.revision);
  if (const auto forgotten = whole_field(saved, "forgotten_through")) {
    state.forgotten_through = std::max(state.forgotten_through, *forgotten);
  }
}

void StateFiles::restore_pending_once(SharingState& state) const {
  if (state.pending_restored) return;
  state.pending_restored = true;
  if (folder_.empty()) return;
  restore_pending(state, read_json(folder_ / kPendingFileName));
}

}  // namespace mavelo::lan
