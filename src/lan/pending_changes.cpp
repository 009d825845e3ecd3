#include "pending_changes.h"

#include <algorithm>
#include <array>

#include "json_fields.h"

namespace mavelo::lan {

namespace {

constexpr std::array<std::string_view, 3> kCredentialFields{"sel_hex", "pin_hash_hex",
                                                            "mot_de_passe_hash_hex"};

Json& table_array(Json& tables, const std::string& name) {
  Json& table = tables[name];
  if (!table.is_array()) table = Json::array();
  return table;
}

}  // namespace

bool set_invitation_statut(SharingState& state, Json& invitation, std::string_view statut) {
  const bool changed = text_field(invitation, "statut") != statut;
  invitation["statut"] = statut;
  state.invitations_en_attente[text_field(invitation, "code")] = std::string(statut);
  return changed;
}

void personalise_account(SharingState& state, Json& account, const std::string& sel_hex,
                         const std::string& pin_hash_hex, const std::string& mdp_hash_hex) {
  account["sel_hex"] = sel_hex;
  account["pin_hash_hex"] = pin_hash_hex;
  account["mot_de_passe_hash_hex"] = mdp_hash_hex;
  account["premier_acces"] = false;
  state.comptes_modifies = true;
  state.comptes_en_attente[text_field(account, "id")] =
      Json{{"sel_hex", sel_hex},
           {"pin_hash_hex", pin_hash_hex},
           {"mot_de_passe_hash_hex", mdp_hash_hex},
           {"premier_acces", false}};
}

void lay_pending_over(SharingState& state) {
  for (Json& account : state.comptes) {
    if (!account.is_object()) continue;
    const auto it = state.comptes_en_attente.find(text_field(account, "id"));
    if (it == state.comptes_en_attente.end()) continue;
    account.update(it->second);
    state.comptes_modifies = true;
  }
  for (Json& invitation : state.invitations) {
    if (!invitation.is_object()) continue;
    const auto it = state.invitations_en_attente.find(text_field(invitation, "code"));
    if (it == state.invitations_en_attente.end()) continue;
    invitation["statut"] = it->second;
    state.invitations_modifiees = true;
  }
}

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
      auto& items = table.get_ref<Json::array_t&>();
      std::erase_if(items, [&](const Json& r) { return text_field(r, "id") == id; });
    }
  }
  state.copy_changed();
}

Json pending_to_json(const SharingState& state) {
  Json comptes = Json::array();
  for (const auto& [id, fields] : state.comptes_en_attente) {
    Json entry = fields;
    entry["id"] = id;
    comptes.push_back(std::move(entry));
  }
  Json invitations = Json::array();
  for (const auto& [code, statut] : state.invitations_en_attente) {
    invitations.push_back(Json{{"code", code}, {"statut", statut}});
  }
  return Json{{"mutations", state.mutations}, {"comptes", comptes}, {"invitations", invitations}};
}

void restore_pending(SharingState& state, const Json& saved) {
  if (!saved.is_object()) return;
  if (const auto it = saved.find("mutations"); it != saved.end() && it->is_array()) {
    Json queue = Json::array();
    for (const Json& change : *it) {
      if (change.is_object()) queue.push_back(change);
    }
    for (Json& change : state.mutations) queue.push_back(std::move(change));
    state.mutations = std::move(queue);
    replay_queue(state);
  }
  if (const auto it = saved.find("comptes"); it != saved.end() && it->is_array()) {
    for (const Json& entry : *it) {
      if (!entry.is_object()) continue;
      Json fields = Json::object();
      for (const std::string_view key : kCredentialFields) fields[key] = text_field(entry, key);
      fields["premier_acces"] = false;
      state.comptes_en_attente.try_emplace(text_field(entry, "id"), std::move(fields));
    }
  }
  if (const auto it = saved.find("invitations"); it != saved.end() && it->is_array()) {
    for (const Json& entry : *it) {
      if (!entry.is_object()) continue;
      state.invitations_en_attente.try_emplace(text_field(entry, "code"),
                                               text_field(entry, "statut"));
    }
  }
  lay_pending_over(state);
}

}  // namespace mavelo::lan
