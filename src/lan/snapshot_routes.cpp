#include "snapshot_routes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fnv1a.h"
#include "json_fields.h"
#include "json_text.h"
#include "pending_changes.h"
#include "sessions.h"
#include "utc_time.h"

namespace mavelo::lan {

namespace {

constexpr std::string_view kLecteurRefusal = "Rôle Lecteur : accès strictement en lecture seule.";
// The change may have been applied already (its answer lost, then sent again) or not: the
// person checks the record rather than the server guessing.
constexpr std::string_view kTooOldRefusal =
    "Modification trop ancienne pour être vérifiée : elle a peut-être déjà été enregistrée. "
    "Vérifiez la fiche avant de la saisir à nouveau.";
constexpr std::string_view kOperateurRefusal =
    "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.";
constexpr std::string_view kConflictText =
    "Conflit de version : cette fiche a été modifiée ailleurs.";
constexpr std::string_view kUnnamedDeleteText =
    "Suppression refusée : cette page ne dit pas quelle version de la fiche elle supprime. "
    "Rechargez la page, puis supprimez de nouveau la fiche.";

void replace_text(const Json& snapshot, std::string_view key, std::string& target) {
  const auto it = snapshot.find(key);
  if (it != snapshot.end() && it->is_string()) target = it->get<std::string>();
}

void remove_tombstones(SharingState& state, const std::string& table, const std::string& id) {
  if (!state.tombstones.is_array()) state.tombstones = Json::array();
  std::erase_if(state.tombstones.get_ref<Json::array_t&>(), [&](const Json& t) {
    return text_field(t, "table") == table && text_field(t, "id") == id;
  });
}

std::string entity_tag(std::uint64_t digest) {
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string tag = "\"c";
  for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(digest >> shift) & 0xFU];
  tag += '"';
  return tag;
}

// If-None-Match holds a comma-separated list of tags, possibly weak ("W/" prefix).
bool tag_listed(std::string_view header, std::string_view tag) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == "*" || item == tag) return true;
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return false;
}

RouteOutcome accepted(SharingState& state, Json body) {
  state.revision += 1;
  state.copy_changed();
  body["ok"] = true;
  body["revision"] = state.revision;
  return RouteOutcome{json_response(200, body), true, true};
}

RouteOutcome upsert(SharingState& state, Json& body, const std::string& table_name,
                    const std::string& op_uuid, const std::string& utilisateur,
                    const std::string& now_text) {
  const auto rec = body.find("record");
  if (rec == body.end() || !rec->is_object()) return {refusal(400, "Enregistrement manquant.")};
  const std::string id = text_field(*rec, "id");
  if (id.empty()) return {refusal(400, "Identifiant d'enregistrement manquant.")};
  const auto base_version = whole_field(body, "base_version");
  const bool force = true_field(body, "force");

  Json& table = state.tables[table_name];
  if (!table.is_array()) table = Json::array();  // owners publish arrays; anything else is reset
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const Json& r) { return text_field(r, "id") == id; });

  std::uint64_t version = 1;
  std::string cree_le = now_text;
  // The copy this change was laid over, handed to the owner with it: the owner's page applies
  // it only over that same version, and raises a conflict when its own record moved since.
  std::uint64_t previous_version = 0;
  std::string previous_op;
  if (found != table.end()) {
    const std::uint64_t current = whole_field(*found, "version_enregistrement").value_or(1);
    previous_version = current;
    previous_op = text_field(*found, "op_uuid");
    // Two devices can each write a version with the same number, and a record deleted and
    // written again starts its numbers anew: a client that names the operation its copy came
    // from must name exactly the stored version and operation (clients that do not are
    // checked on the number alone).
    const std::string base_op = text_field(body, "base_op_uuid");
    const bool other_write =
        base_version && !base_op.empty() && (current != *base_version || base_op != previous_op);
    if (base_version && !force && (current > *base_version || other_write)) {
      return {json_response(409, Json{{"ok", false},
                                      {"conflit", true},
                                      {"erreur", kConflictText},
                                      {"current", *found},
                                      {"revision", state.revision}})};
    }
    version = std::max(current, base_version.value_or(0)) + 1;
    const auto stored_cree = found->find("cree_le");
    if (stored_cree != found->end() && stored_cree->is_string())
      cree_le = stored_cree->get<std::string>();
  }

  Json record = std::move(*rec);  // taken over from the request, not copied
  record["version_enregistrement"] = version;
  record["op_uuid"] = op_uuid;
  record["cree_le"] = cree_le;
  record["modifie_le"] = now_text;
  record["est_formation"] = false;
  if (found == table.end()) {
    table.push_back(record);
  } else {
    *found = record;
  }
  remove_tombstones(state, table_name, id);

  note_applied(state, op_uuid, state.revision + 1, true);
  queue_change(state, Json{{"op_uuid", op_uuid},
                           {"type", "upsert"},
                           {"table", table_name},
                           {"record", record},
                           {"utilisateur", utilisateur},
                           {"version_precedente", previous_version},
                           {"op_precedente", previous_op}});
  return accepted(state, Json{{"record", std::move(record)}});
}

RouteOutcome erase(SharingState& state, const Json& body, const std::string& table_name,
                   const std::string& op_uuid, const std::string& utilisateur,
                   const std::string& now_text) {
  const std::string id = text_field(body, "id");
  if (id.empty()) return {refusal(400, "Identifiant à supprimer manquant.")};
  // The copy this deletion removed, handed to the owner with it as for a save: the owner's
  // page deletes its record only when it is still that copy.
  std::uint64_t previous_version = 0;
  std::string previous_op;
  if (const auto table = state.tables.find(table_name);
      table != state.tables.end() && table->is_array()) {
    auto& rows = table->get_ref<Json::array_t&>();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const Json& r) { return text_field(r, "id") == id; });
    if (found != rows.end()) {
      previous_version = whole_field(*found, "version_enregistrement").value_or(1);
      previous_op = text_field(*found, "op_uuid");
      // A deletion made on an older copy would take with it a change its author never saw:
      // it must name the copy it removes, as a save does. A page from before deletions named
      // their copy says nothing, and is refused rather than trusted.
      const auto base_version = whole_field(body, "base_version");
      const std::string base_op = text_field(body, "base_op_uuid");
      const bool other_copy = !base_version || *base_version != previous_version ||
                              (!base_op.empty() && base_op != previous_op);
      if (other_copy && !true_field(body, "force")) {
        return {
            json_response(409, Json{{"ok", false},
                                    {"conflit", true},
                                    {"erreur", base_version ? kConflictText : kUnnamedDeleteText},
                                    {"current", *found},
                                    {"revision", state.revision}})};
      }
    }
    std::erase_if(rows, [&](const Json& r) { return text_field(r, "id") == id; });
  }
  remove_tombstones(state, table_name, id);
  state.tombstones.push_back(Json{
      {"table", table_name}, {"id", id}, {"deleted_at", now_text}, {"deleted_by", utilisateur}});
  note_applied(state, op_uuid, state.revision + 1, false);
  queue_change(state, Json{{"op_uuid", op_uuid},
                           {"type", "delete"},
                           {"table", table_name},
                           {"id", id},
                           {"utilisateur", utilisateur},
                           {"version_precedente", previous_version},
                           {"op_precedente", previous_op}});
  return accepted(state, Json::object());
}

}  // namespace

bool role_may_write(std::string_view role) {
  return role == "proprietaire" || role == "gestionnaire" || role == "operateur";
}

bool role_may_delete(std::string_view role) {
  return role == "proprietaire" || role == "gestionnaire";
}

void apply_snapshot(SharingState& state, const Json& snapshot) {
  if (snapshot.is_object()) {
    replace_text(snapshot, "app_nom", state.app_nom);
    replace_text(snapshot, "app_version", state.app_version);
    replace_text(snapshot, "identifiant_paquet", state.identifiant_paquet);
    if (const auto it = snapshot.find("structure"); it != snapshot.end() && it->is_object()) {
      state.structure = *it;
    }
    if (const auto it = snapshot.find("comptes");
        !state.comptes_modifies && it != snapshot.end() && it->is_array()) {
      state.comptes = *it;
      lay_pending_over(state);
      for (Json& session : state.sessions) {
        const std::string compte_id = text_field(session, "compte_id");
        const auto account =
            std::find_if(state.comptes.begin(), state.comptes.end(),
                         [&](const Json& a) { return text_field(a, "id") == compte_id; });
        if (account == state.comptes.end() || !true_field(*account, "actif")) {
          session["revoquee"] = true;
        }
      }
    }
    if (const auto it = snapshot.find("invitations");
        !state.invitations_modifiees && it != snapshot.end() && it->is_array()) {
      state.invitations = *it;
      lay_pending_over(state);
    }
    if (const auto it = snapshot.find("tables"); it != snapshot.end() && it->is_object()) {
      state.tables = *it;
      replay_queue(state);
    }
    if (const auto it = snapshot.find("tombstones"); it != snapshot.end() && it->is_array()) {
      state.tombstones = *it;
    }
  }
  state.copy_changed();
  state.revision += 1;
}

RouteOutcome route_snapshot(SharingState& state, const Json& account,
                            std::string_view if_none_match) {
  // The tables can be large: their text is kept between reads and rebuilt only after
  // a change, so a read under the lock costs a copy, not a serialisation.
  if (!state.tables_text) state.tables_text = json_text(state.tables);
  if (!state.tombstones_text) state.tombstones_text = json_text(state.tombstones);
  if (!state.copy_digest) {
    state.copy_digest = fnv1a(*state.tombstones_text, fnv1a(*state.tables_text, kFnvOffset));
  }
  const std::string compte = json_text(public_account(account));
  const std::string structure = json_text(state.structure);
  const std::string etag = entity_tag(fnv1a(compte, fnv1a(structure, *state.copy_digest)));
  if (tag_listed(if_none_match, etag)) {
    return {HttpResponse{304, std::string(kJsonType), std::string(), etag}};
  }
  std::string body;
  body.reserve(state.tables_text->size() + state.tombstones_text->size() + compte.size() +
               structure.size() + 96);
  body += R"({"ok":true,"revision":)";
  body += std::to_string(state.revision);
  body += R"(,"structure":)";
  body += structure;
  body += R"(,"compte":)";
  body += compte;
  body += R"(,"tables":)";
  body += *state.tables_text;
  body += R"(,"tombstones":)";
  body += *state.tombstones_text;
  body += '}';
  return {HttpResponse{200, std::string(kJsonType), std::move(body), etag}};
}

RouteOutcome route_mutate(SharingState& state, const Json& account, Json& body, std::int64_t now) {
  const auto role_it = account.find("role");
  const std::string role =
      role_it != account.end() && role_it->is_string() ? role_it->get<std::string>() : "lecteur";
  const auto id_it = account.find("identifiant");
  const std::string utilisateur =
      id_it != account.end() && id_it->is_string() ? id_it->get<std::string>() : "collab";
  const std::string type = text_field(body, "type");

  // Any role code other than those of the owner and the three collaborator roles
  // gets the read-only rights, as everywhere else in the application.
  if (!role_may_write(role)) return {refusal(403, kLecteurRefusal)};
  if (type == "delete" && !role_may_delete(role)) return {refusal(403, kOperateurRefusal)};

  const std::string table_name = text_field(body, "table");
  const std::string op_uuid = text_field(body, "op_uuid");
  if (table_name.empty() || op_uuid.empty()) {
    return {refusal(400, "Paramètres de mutation incomplets (table/op_uuid).")};
  }
  if (already_applied(state, op_uuid)) {
    return {
        json_response(200, Json{{"ok", true}, {"idempotent", true}, {"revision", state.revision}})};
  }
  if (older_than_remembered(state, whole_field(body, "revision_vue").value_or(0))) {
    return {refusal(410, kTooOldRefusal)};
  }
  const std::string now_text = iso_utc(now);
  if (type == "upsert") return upsert(state, body, table_name, op_uuid, utilisateur, now_text);
  if (type == "delete") return erase(state, body, table_name, op_uuid, utilisateur, now_text);
  return {refusal(400, "Type de mutation inconnu.")};
}

}  // namespace mavelo::lan
