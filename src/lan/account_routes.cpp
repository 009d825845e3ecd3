/*
 * Implements the collaborator account routes over one SharingState. Each route reads request
 * fields, checks the accounts, invitations and throttles held in that state, changes the state in
 * place, and returns a RouteOutcome whose flags tell the caller what to store. route_rejoindre
 * reserves an invitation, route_login checks the hashes, personalises a first-access account,
 * consumes the invitation and opens a session token, and route_logout revokes a token. Unknown
 * invitation codes and wrong sign-ins are recorded in throttles kept in the state, so repeated
 * attempts from the same source must wait.
 */
#include "account_routes.h"

#include <algorithm>
#include <string>

#include "http_request.h"
#include "json_fields.h"
#include "lan_limits.h"
#include "pending_changes.h"
#include "sessions.h"

namespace mavelo::lan {

namespace {

constexpr std::string_view kDefaultDeviceLabel = "Appareil collaborateur";

// The first `max` characters (code points) of a UTF-8 text.
std::string first_characters(const std::string& text, std::size_t max) {
  // Only lead bytes (not of the form 10xxxxxx) are counted, so a multi-byte character counts once
  // and the cut falls before a lead byte. Example: "éa" with max 1 counts "é" at index 0, skips
  // its continuation byte, then meets "a" at index 2 with count 1 and returns "é".
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
      if (count == max) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

// An account without a role may change nothing (the change route reads it as a reader), so
// its sessions and join answer say so too.
std::string role_as_treated(const Json& account) {
  std::string role = text_field(account, "role");
  return role.empty() ? "lecteur" : role;
}

RouteOutcome ok(const Json& body) {
  return RouteOutcome{json_response(200, body)};
}

}  // namespace

RouteOutcome route_info(const SharingState& state) {
  const auto it = state.structure.find("nomOrganisme");
  // A missing or non-string organisation name falls back to a default.
  const std::string nom =
      it != state.structure.end() && it->is_string() ? it->get<std::string>() : "Mon Entreprise";
  return ok(Json{{"mode_principal", true},
                 {"app_nom", state.app_nom},
                 {"app_version", state.app_version},
                 {"structure_nom", nom},
                 {"revision", state.revision}});
}

RouteOutcome route_salt(SharingState& state, std::string_view query) {
  // The query value is trimmed and lower-cased before lookup, as route_login does with the body's
  // identifier.
  const std::string identifiant = lower_case(trim_text(query_parameter(query, "identifiant")));
  const Json* account = find_account_by_identifiant(state, identifiant);
  if (account == nullptr) {
    return {refusal(404, "Identifiant collaborateur introuvable sur l'appareil maître.")};
  }
  if (!true_field(*account, "actif")) {
    return {refusal(403, "Ce compte a été révoqué par le Propriétaire.")};
  }
  // Only the salt and two flags leave here; neither stored hash is sent.
  return ok(Json{{"ok", true},
                 {"sel_hex", text_field(*account, "sel_hex")},
                 {"a_mot_de_passe", !text_field(*account, "mot_de_passe_hash_hex").empty()},
                 {"premier_acces", true_field(*account, "premier_acces")}});
}

RouteOutcome route_rejoindre(SharingState& state, const Json& body, std::int64_t now,
                             const std::string& client) {
  // The wait is checked before the code is looked at; only unknown codes are recorded as failures
  // below, not used, cancelled or expired ones.
  if (const auto wait = state.invitation_failures.wait_ms(client, now); wait > 0) {
    return {refusal(401, throttle_message(wait))};
  }
  const std::string code = trim_text(text_field(body, "code"));
  Json* invitation = nullptr;
  for (Json& candidate : state.invitations) {
    if (text_field(candidate, "code") == code) {
      invitation = &candidate;
      break;
    }
  }
  if (invitation == nullptr) {
    state.invitation_failures.record_failure(client, now);
    return {refusal(404, "Code d'invitation introuvable sur l'appareil maître.")};
  }
  const std::string statut = text_field(*invitation, "statut");
  if (statut == "consommee") return {refusal(400, "Cette invitation a déjà été utilisée.")};
  if (statut == "annulee") return {refusal(400, "Cette invitation a été annulée.")};

  const auto expire = whole_field(*invitation, "expire_le_ms");
  // An absent or zero expiry never lapses. A lapsed invitation is marked "expiree" in place even
  // though the answer is a refusal, and unlike the other refusals the outcome carries extra flags.
  if (expire && *expire > 0 && static_cast<std::int64_t>(*expire) < now) {
    set_invitation_statut(state, *invitation, "expiree");
    state.invitations_modifiees = true;
    return {refusal(400,
                    "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au "
                    "propriétaire."),
            false, true};
  }

  const std::string collaborateur_id = text_field(*invitation, "collaborateur_id");
  const std::string identifiant = lower_case(text_field(*invitation, "identifiant"));
  // The first account matching either the invitation's account id or its lower-cased identifier is
  // taken.
  const auto account = std::find_if(state.comptes.begin(), state.comptes.end(), [&](const Json& a) {
    return text_field(a, "id") == collaborateur_id ||
           lower_case(text_field(a, "identifiant")) == identifiant;
  });
  if (account == state.comptes.end()) {
    return {refusal(404, "Compte collaborateur associé introuvable.")};
  }
  if (!true_field(*account, "actif"))
    return {refusal(403, "Ce compte collaborateur a été révoqué.")};

  // Joining only reserves the invitation; route_login marks it "consommee" when its code comes
  // with a successful sign-in.
  set_invitation_statut(state, *invitation, "reservee");
  state.invitations_modifiees = true;
  RouteOutcome outcome = ok(Json{
      {"ok", true},
      {"identifiant", text_field(*account, "identifiant")},
      {"nom_complet", text_field(*account, "nom_complet")},
      {"role", role_as_treated(*account)},
      {"premier_acces", true_field(*account, "premier_acces")},
      {"a_mot_de_passe", !text_field(*account, "mot_de_passe_hash_hex").empty()},
      {"sel_hex", text_field(*account, "sel_hex")},
  });
  outcome.store_pending = true;
  return outcome;
}

RouteOutcome route_login(SharingState& state, const Json& body, std::int64_t now,
                         const TokenSource& new_token, const std::string& client) {
  const std::string identifiant = lower_case(trim_text(text_field(body, "identifiant")));
  const std::string pin = text_field(body, "pin_hash_hex");
  const std::string mot_de_passe = text_field(body, "mot_de_passe_hash_hex");
  const std::string nouveau_sel = text_field(body, "nouveau_sel_hex");
  const std::string nouveau_pin = text_field(body, "nouveau_pin_hash_hex");
  const std::string nouveau_mdp = text_field(body, "nouveau_mdp_hash_hex");
  const std::string code_invite = trim_text(text_field(body, "code_invite"));
  // A device_label that is present but not a string counts as absent and gets the default; a
  // string one is cut to kDeviceLabelMax characters.
  const bool has_label =
      body.is_object() && body.contains("device_label") && body["device_label"].is_string();
  const std::string device_label =
      has_label ? first_characters(text_field(body, "device_label"), kDeviceLabelMax)
                : std::string(kDefaultDeviceLabel);

  Json* account = find_account_by_identifiant(state, identifiant);
  // Unknown and revoked accounts are refused before the wait check, and no failure is recorded for
  // them.
  if (account == nullptr) return {refusal(401, "Identifiant introuvable sur l'appareil maître.")};
  if (!true_field(*account, "actif")) {
    return {refusal(403, "Ce compte collaborateur a été révoqué par le Propriétaire.")};
  }
  // Failures are counted under the identifier joined to the client address by a newline, and under
  // the identifier alone; the longer of the two waits applies.
  const std::string from_client = identifiant + '\n' + client;
  if (const auto wait = std::max(state.sign_in_failures.wait_ms(from_client, now),
                                 state.sign_in_identifier.wait_ms(identifiant, now));
      wait > 0) {
    return {refusal(401, throttle_message(wait))};
  }
  const auto failed = [&](std::string_view message) {
    state.sign_in_failures.record_failure(from_client, now);
    state.sign_in_identifier.record_failure(identifiant, now);
    return RouteOutcome{refusal(401, message)};
  };
  // An empty PIN is refused even when the stored one is empty, so the PIN check can never pass on
  // two empty values.
  if (pin.empty() || !constant_time_equal(pin, text_field(*account, "pin_hash_hex"))) {
    return failed("Code PIN incorrect.");
  }
  const std::string stored_mdp = text_field(*account, "mot_de_passe_hash_hex");
  // The password is checked only when the account has one stored.
  if (!stored_mdp.empty() && !constant_time_equal(mot_de_passe, stored_mdp)) {
    return failed("Mot de passe incorrect.");
  }
  state.sign_in_failures.record_success(from_client);
  state.sign_in_identifier.record_success(identifiant);

  RouteOutcome outcome;
  if (true_field(*account, "premier_acces")) {
    // On first access a correct PIN is not enough: without all three new values the answer is 400
    // and no session opens, though both throttles have already recorded the success.
    if (nouveau_sel.empty() || nouveau_pin.empty() || nouveau_mdp.empty()) {
      return {refusal(400,
                      "Premier accès : vous devez définir votre nouveau mot de passe personnel "
                      "(6+ caractères) et votre nouveau PIN à 6 chiffres.")};
    }
    personalise_account(state, *account, nouveau_sel, nouveau_pin, nouveau_mdp);
    outcome.store_pending = true;
  }

  // The loop does not stop at the first match: every invitation with this code whose status
  // set_invitation_statut changes is marked consumed.
  if (!code_invite.empty()) {
    for (Json& invitation : state.invitations) {
      if (text_field(invitation, "code") == code_invite &&
          set_invitation_statut(state, invitation, "consommee")) {
        state.invitations_modifiees = true;
        outcome.store_pending = true;
      }
    }
  }

  const std::string token = new_token();
  // The session takes the role as treated, so an account without a role gets a reader session; it
  // expires kSessionLifetimeMs after now.
  state.sessions.push_back(Json{
      {"token", token},
      {"compte_id", text_field(*account, "id")},
      {"identifiant", text_field(*account, "identifiant")},
      {"nom_complet", text_field(*account, "nom_complet")},
      {"role", role_as_treated(*account)},
      {"device_label", device_label},
      {"cree_le_ms", now},
      {"derniere_activite_ms", now},
      {"expire_le_ms", now + kSessionLifetimeMs.count()},
      {"revoquee", false},
  });
  // A new session sets both state flags, while logout sets store_state only when a token was
  // revoked.
  outcome.store_state = true;
  outcome.state_required = true;
  outcome.response = json_response(200, Json{{"ok", true},
                                             {"token", token},
                                             {"compte", public_account(*account)},
                                             {"structure", state.structure},
                                             {"revision", state.revision}});
  return outcome;
}

RouteOutcome route_logout(SharingState& state, std::string_view bearer) {
  RouteOutcome outcome = ok(Json{{"ok", true}});
  // store_state follows whether revoke_token closed a session.
  outcome.store_state = revoke_token(state, bearer);
  return outcome;
}

}  // namespace mavelo::lan
