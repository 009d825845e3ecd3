#include "state_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "applied_operations.h"
#include "bounded_json.h"
#include "clock.h"
#include "files.h"
#include "json_fields.h"
#include "json_text.h"
#include "pending_changes.h"
#include "sealed_text.h"
#include "utc_time.h"
#include "utf8_text.h"

namespace mavelo::lan {

namespace {

namespace fs = std::filesystem;

// What a state file gave: nothing (no file), its object, or damage.
struct Reading {
  Json content;
  bool unreadable = false;
};

Reading read_json(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec) && !ec) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {nullptr, true};
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return {nullptr, true};
  if (check_seal(content) == SealCheck::broken) return {nullptr, true};
  Json parsed = parse_bounded(content, kMaxDocumentDepth);
  if (!parsed.is_object()) return {nullptr, true};
  return {std::move(parsed), false};
}

// Moves the unreadable file out of the way of the next store (never over another file)
// and tells the owner where it went.
void set_aside(SharingState& state, const fs::path& folder, std::string_view name) {
  const std::int64_t now = system_now_ms();
  SharingState::UnreadableFile notice{std::string(name), {}, now};
  const fs::path copy = unreadable_copy_name(folder, name, now);
  if (!platform::rename_durably(folder / name, copy)) notice.mis_de_cote = utf8_from_path(copy);
  std::erase_if(state.fichiers_illisibles, [&](const auto& file) { return file.fichier == name; });
  state.fichiers_illisibles.push_back(std::move(notice));
}

// False while an unreadable file that could not be set aside is still in the way.
bool way_clear(SharingState& state, const fs::path& folder, std::string_view name) {
  const auto stays = std::find_if(
      state.fichiers_illisibles.begin(), state.fichiers_illisibles.end(),
      [&](const auto& file) { return file.fichier == name && file.mis_de_cote.empty(); });
  if (stays == state.fichiers_illisibles.end()) return true;
  std::error_code ec;
  if (!fs::exists(folder / name, ec) && !ec) {  // someone took it away
    state.fichiers_illisibles.erase(stays);
    return true;
  }
  const fs::path copy = unreadable_copy_name(folder, name, stays->le_ms);
  if (platform::rename_durably(folder / name, copy)) return false;
  stays->mis_de_cote = utf8_from_path(copy);
  return true;
}

}  // namespace

fs::path unreadable_copy_name(const fs::path& folder, std::string_view name, std::int64_t when_ms) {
  // "2026-01-31T08:05:09.042Z" -> "2026-01-31-080509": no colon, which Windows refuses.
  const std::string iso = iso_utc(when_ms);
  std::string base(name.substr(0, name.rfind('.')));
  base += ".illisible-";
  base += iso.substr(0, 10);
  base += '-';
  base += iso.substr(11, 2);
  base += iso.substr(14, 2);
  base += iso.substr(17, 2);
  const std::string_view extension = name.substr(name.rfind('.'));
  for (int n = 1;; ++n) {
    std::string file_name = base;
    if (n > 1) file_name += "-" + std::to_string(n);
    file_name += extension;
    fs::path candidate = folder / file_name;
    std::error_code ec;
    if (!fs::exists(candidate, ec) && !ec) return candidate;
  }
}

bool write_file_atomically(const fs::path& path, std::string_view text) {
  return !platform::replace_file_atomically(path, text);
}

bool StateFiles::store_state(SharingState& state) const {
  if (folder_.empty()) return true;
  if (!way_clear(state, folder_, kStateFileName)) return false;
  Json applied = Json::array();
  for (const auto& op : state.applied_op_uuids) applied.push_back(op);
  const Json content{
      {"applied_op_uuids", std::move(applied)},
      {"applied_revisions", state.applied_revisions},
      {"forgotten_through", state.forgotten_through},
      {"revision", state.revision},
      {"sessions", state.sessions},
  };
  if (!write_file_atomically(folder_ / kStateFileName, sealed(json_text(content)))) return false;
  state.applied_file_untrusted = false;
  return true;
}

bool StateFiles::store_pending(SharingState& state) const {
  if (folder_.empty()) return true;
  if (!way_clear(state, folder_, kPendingFileName)) return false;
  return write_file_atomically(folder_ / kPendingFileName,
                               sealed(json_text(pending_to_json(state))));
}

void StateFiles::load_state(SharingState& state, std::int64_t now) const {
  if (folder_.empty()) return;
  const Reading reading = read_json(folder_ / kStateFileName);
  if (reading.unreadable) set_aside(state, folder_, kStateFileName);
  const Json& saved = reading.content;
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
  if (const auto it = saved.find("applied_op_uuids");
      !state.applied_file_untrusted && it != saved.end() && it->is_array()) {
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
  const Reading reading = read_json(folder_ / kPendingFileName);
  if (reading.unreadable) {
    set_aside(state, folder_, kPendingFileName);
    state.applied_op_uuids.clear();
    state.applied_file_untrusted = true;
  }
  restore_pending(state, reading.content);
}

}  // namespace mavelo::lan
