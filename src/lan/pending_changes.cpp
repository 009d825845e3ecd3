/*
 * Keeps the host's changes made during sharing until the owner's page confirms it has applied
 * them: queued table mutations, account credential updates and invitation status changes, each
 * stamped from one sequence counter. pull_changes hands everything out and records the highest
 * mark handed. confirm_changes drops entries at or below a confirmed mark, cut down to that handed
 * mark. pending_to_json and restore_pending carry the same entries through a saved file, after
 * which replay_queue and lay_pending_over reapply them to the local tables, accounts and
 * invitations.
 */
#include "pending_changes.h"

#include <algorithm>
#include <array>

#include "json_fields.h"
#include "session_token.h"
#include "sessions.h"

namespace mavelo::lan {

namespace {

// Only these fields are rebuilt from a saved account entry; any other field it carries is dropped,
// and premier_acces is always set to false.
constexpr std::array<std::string_view, 3> kCredentialFields{"sel_hex", "pin_hash_hex",
                                                            "mot_de_passe_hash_hex"};

// Replaces a missing or non-array table with an empty array, so replay can always push into it or
// erase from it.
Json& table_array(Json& tables, const std::string& name) {
  Json& table = tables[name];
  if (!table.is_array()) table = Json::array();
  return table;
}

constexpr std::size_t kSeriesLength = 16;

// An entry without a readable whole-number seq reads as 0, which restore_pending treats as
// unnumbered and confirm_changes removes on any confirmation.
std::uint64_t seq_of(const Json& entry) {
  return whole_field(entry, "seq").value_or(0);
}

}  // namespace

// Records the statut both on the invitation and in the pending map under its code with a fresh
// mark, even when the value is unchanged; the return only tells whether it changed.
bool set_invitation_statut(SharingState& state, Json& invitation, std::string_view statut) {
  const bool changed = text_field(invitation, "statut") != statut;
  invitation["statut"] = statut;
  state.invitations_en_attente[text_field(invitation, "code")] =
      SharingState::PendingStatut{std::string(statut), ++state.sequence};
  return changed;
}

// Besides writing the account, queues the same three fields with premier_acces false under the
// account id and a fresh mark, so lay_pending_over can reapply them until the owner confirms.
void personalise_account(SharingState& state, Json& account, const std::string& sel_hex,
                         const std::string& pin_hash_hex, const std::string& mdp_hash_hex) {
  account["sel_hex"] = sel_hex;
  account["pin_hash_hex"] = pin_hash_hex;
  account["mot_de_passe_hash_hex"] = mdp_hash_hex;
  account["premier_acces"] = false;
  state.comptes_modifies = true;
  state.comptes_en_attente[text_field(account, "id")] =
      SharingState::PendingAccount{Json{{"sel_hex", sel_hex},
                                        {"pin_hash_hex", pin_hash_hex},
                                        {"mot_de_passe_hash_hex", mdp_hash_hex},
                                        {"premier_acces", false}},
                                   ++state.sequence};
}

void queue_change(SharingState& state, Json change) {
  // The series is created on the first queued change when none exists yet.
  if (state.series.empty()) state.series = new_session_token().substr(0, kSeriesLength);
  change["seq"] = ++state.sequence;
  state.mutations.push_back(std::move(change));
}

// Only entries matching a pending key are touched, and each match sets the modified flag so the
// next pull sends the whole list.
void lay_pending_over(SharingState& state) {
  for (Json& account : state.comptes) {
    if (!account.is_object()) continue;
    const auto it = state.comptes_en_attente.find(text_field(account, "id"));
    if (it == state.comptes_en_attente.end()) continue;
    account.update(it->second.fields);
    state.comptes_modifies = true;
  }
  for (Json& invitation : state.invitations) {
    if (!invitation.is_object()) continue;
    const auto it = state.invitations_en_attente.find(text_field(invitation, "code"));
    if (it == state.invitations_en_attente.end()) continue;
    invitation["statut"] = it->second.statut;
    state.invitations_modifiees = true;
  }
}

// Applies the queue in order: an upsert replaces the first record with the same id or appends, and
// a delete removes every record with that id. Entries with no table, another type, or no object
// record are skipped. copy_changed runs once afterwards.
void replay_queue(SharingState& state) {
  for (const Json& change : state.mutations) {
    const std::string table_name = text_field(change, "table");
    const std::string type = text_field(change, "type");
    if (table_name.empty() || (type != "upsert" && type != "delete")) continue;
    Json& table = table_array(state.tables, table_name);
    if (type == "upsert") {
      const auto rec = change.find("record");
      if (rec == change.end() || !rec->is_object()) continue;
      const std::string id = text_field(*rec, "id");
      const auto found = std::find_if(table.begin(), table.end(),
                                      [&](const Json& r) { return text_field(r, "id") == id; });
      if (found == table.end()) {
        table.push_back(*rec);
      } else {
        *found = *rec;
      }
    } else {
      const std::string id = text_field(change, "id");
      // table_array has just made this an array, which get_ref requires.
      auto& items = table.get_ref<Json::array_t&>();
      std::erase_if(items, [&](const Json& r) { return text_field(r, "id") == id; });
    }
  }
  state.copy_changed();
}

// Nothing is removed here. Lists are sent whole only when flagged, and null otherwise. The current
// sequence becomes both lot and handed_mark.
Json pull_changes(SharingState& state, std::int64_t now) {
  Json result = Json::object();
  result["mutations"] = state.mutations;
  // The owner's page takes a change numbered at or below one it applied from the same series
  // for one handed over again, however many it applied since.
  for (Json& change : result["mutations"]) change["serie"] = state.series;
  result["comptes_maj"] = state.comptes_modifies ? state.comptes : Json(nullptr);
  result["invitations_maj"] = state.invitations_modifiees ? state.invitations : Json(nullptr);
  result["sessions"] = active_sessions(state, now);
  result["revision"] = state.revision;
  result["lot"] = state.sequence;
  state.handed_mark = state.sequence;
  return result;
}

bool confirm_changes(SharingState& state, std::uint64_t lot) {
  // Clamping keeps entries made after the last pull from being dropped by a mark the page never
  // saw; handed 7 and confirmed 10 removes marks up to 7 only.
  lot = std::min(lot, state.handed_mark);
  auto& queue = state.mutations.get_ref<Json::array_t&>();
  const std::size_t before =
      queue.size() + state.comptes_en_attente.size() + state.invitations_en_attente.size();
  std::erase_if(queue, [&](const Json& change) { return seq_of(change) <= lot; });
  std::erase_if(state.comptes_en_attente, [&](const auto& e) { return e.second.seq <= lot; });
  std::erase_if(state.invitations_en_attente, [&](const auto& e) { return e.second.seq <= lot; });
  // What the server changed after that pull still holds back the owner's copy.
  state.comptes_modifies = state.comptes_modifies && !state.comptes_en_attente.empty();
  state.invitations_modifiees =
      state.invitations_modifiees && !state.invitations_en_attente.empty();
  return queue.size() + state.comptes_en_attente.size() + state.invitations_en_attente.size() !=
         before;
}

bool has_pending(const SharingState& state) {
  return !state.mutations.empty() || !state.comptes_en_attente.empty() ||
         !state.invitations_en_attente.empty();
}

// Flattens the pending maps into arrays, putting each key back as id or code and its mark as seq,
// the form restore_pending reads.
Json pending_to_json(const SharingState& state) {
  Json comptes = Json::array();
  for (const auto& [id, pending] : state.comptes_en_attente) {
    Json entry = pending.fields;
    entry["id"] = id;
    entry["seq"] = pending.seq;
    comptes.push_back(std::move(entry));
  }
  Json invitations = Json::array();
  for (const auto& [code, pending] : state.invitations_en_attente) {
    invitations.push_back(Json{{"code", code}, {"statut", pending.statut}, {"seq", pending.seq}});
  }
  return Json{{"sequence", state.sequence},
              {"serie", state.series},
              {"mutations", state.mutations},
              {"comptes", comptes},
              {"invitations", invitations}};
}

// A non-object saved value leaves the state, its series and its marks untouched.
void restore_pending(SharingState& state, const Json& saved) {
  if (!saved.is_object()) return;
  // Marks from the file are kept (the owner may confirm them); entries without one, and
  // those made in this process before the file was read, are numbered after them.
  std::uint64_t sequence = whole_field(saved, "sequence").value_or(0);
  // The file's numbering goes on under its series; a file without one starts a new series.
  if (std::string series = text_field(saved, "serie"); !series.empty()) {
    state.series = std::move(series);
  } else {
    state.series = new_session_token().substr(0, kSeriesLength);
  }
  // Returns seq unchanged while raising the running sequence to at least seq.
  const auto keep_mark = [&](std::uint64_t seq) {
    sequence = std::max(sequence, seq);
    return seq;
  };
  Json queue = Json::array();
  if (const auto it = saved.find("mutations"); it != saved.end() && it->is_array()) {
    for (const Json& change : *it) {
      if (!change.is_object()) continue;
      queue.push_back(change);
      keep_mark(seq_of(change));
    }
  }
  std::map<std::string, SharingState::PendingAccount> comptes;
  if (const auto it = saved.find("comptes"); it != saved.end() && it->is_array()) {
    for (const Json& entry : *it) {
      if (!entry.is_object()) continue;
      Json fields = Json::object();
      for (const std::string_view key : kCredentialFields) fields[key] = text_field(entry, key);
      fields["premier_acces"] = false;
      // For a repeated id, try_emplace keeps the file's first entry.
      comptes.try_emplace(
          text_field(entry, "id"),
          SharingState::PendingAccount{std::move(fields), keep_mark(seq_of(entry))});
    }
  }
  std::map<std::string, SharingState::PendingStatut> invitations;
  if (const auto it = saved.find("invitations"); it != saved.end() && it->is_array()) {
    for (const Json& entry : *it) {
      if (!entry.is_object()) continue;
      invitations.try_emplace(
          text_field(entry, "code"),
          SharingState::PendingStatut{text_field(entry, "statut"), keep_mark(seq_of(entry))});
    }
  }
  // Only unnumbered entries get a mark, above the highest saved one: saved sequence 5 and marks 3,
  // 8 and 0 give the unnumbered entry 9.
  const auto renumber = [&](std::uint64_t& seq) {
    if (seq == 0) seq = ++sequence;
  };
  for (Json& change : queue) {
    if (seq_of(change) == 0) change["seq"] = ++sequence;
  }
  for (auto& [id, pending] : comptes) renumber(pending.seq);
  for (auto& [code, pending] : invitations) renumber(pending.seq);
  // Changes already made in this process come after the file's and win over them.
  for (Json& change : state.mutations) {
    change["seq"] = ++sequence;
    queue.push_back(std::move(change));
  }
  for (auto& [id, pending] : state.comptes_en_attente) {
    pending.seq = ++sequence;
    comptes.insert_or_assign(id, std::move(pending));
  }
  for (auto& [code, pending] : state.invitations_en_attente) {
    pending.seq = ++sequence;
    invitations.insert_or_assign(code, std::move(pending));
  }
  state.mutations = std::move(queue);
  state.comptes_en_attente = std::move(comptes);
  state.invitations_en_attente = std::move(invitations);
  state.sequence = sequence;
  // Reset so that no confirmation removes anything until the next pull hands out the renumbered
  // entries.
  state.handed_mark = 0;
  // Runs after the merged maps are installed, so the local copy reflects every pending entry, from
  // the file or from this process.
  replay_queue(state);
  lay_pending_over(state);
}

}  // namespace mavelo::lan
