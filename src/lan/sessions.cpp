/*
 * Works on the sessions and accounts of SharingState. check_session finds a session by token,
 * marks it revoked when it is past its expiry or idle limit or its account is inactive, and
 * otherwise stamps its activity and returns the account. session_is_active applies the same limits
 * without changing anything, and active_sessions filters by it.
 */
#include "sessions.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "json_fields.h"
#include "session_token.h"

namespace mavelo::lan {

std::string trim_text(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kSpace);
  // Empty or all-space text gives an empty string.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

bool session_is_active(const Json& session, std::int64_t now) {
  if (true_field(session, "revoquee")) return false;
  const auto expires = whole_field(session, "expire_le_ms");
  // A missing expiry counts as expired.
  if (!expires || static_cast<std::int64_t>(*expires) <= now) return false;
  const auto last = millis_field(session, "derniere_activite_ms");
  if (!last) return false;
  // Idle for exactly kSessionIdleMs is still active; one millisecond more is not.
  return now - *last <= kSessionIdleMs.count();
}

Json active_sessions(const SharingState& state, std::int64_t now) {
  Json out = Json::array();
  for (const Json& session : state.sessions) {
    if (session_is_active(session, now)) out.push_back(session);
  }
  return out;
}

SessionCheck check_session(SharingState& state, std::string_view token, std::int64_t now) {
  if (token.empty()) return SessionRefusal{"Jeton de session manquant."};
  Json* session = nullptr;
  for (Json& candidate : state.sessions) {
    // Each candidate is compared without an early exit; the first match is taken.
    if (constant_time_equal(text_field(candidate, "token"), token)) {
      session = &candidate;
      break;
    }
  }
  if (session == nullptr) return SessionRefusal{"Session inconnue ou expirée."};
  if (true_field(*session, "revoquee"))
    return SessionRefusal{"Session révoquée par le Propriétaire."};
  // A missing expiry reads as 0, so any positive now refuses the session.
  if (now > millis_field(*session, "expire_le_ms").value_or(0)) {
    (*session)["revoquee"] = true;
    return SessionRefusal{"Session expirée (durée maximale de 24 heures atteinte)."};
  }
  const auto last = millis_field(*session, "derniere_activite_ms");
  // Without a recorded activity the idle time is now itself; an activity later than now counts as
  // zero idle.
  const std::int64_t idle = last ? std::max<std::int64_t>(0, now - *last) : now;
  if (idle > kSessionIdleMs.count()) {
    (*session)["revoquee"] = true;
    return SessionRefusal{"Session expirée après 5 minutes d'inactivité."};
  }
  const std::string compte_id = text_field(*session, "compte_id");
  const auto account = std::find_if(state.comptes.begin(), state.comptes.end(), [&](const Json& a) {
    return text_field(a, "id") == compte_id;
  });
  // Activity is stamped only once every check has passed, so a refused request never extends the
  // session.
  if (account == state.comptes.end()) return SessionRefusal{"Compte collaborateur introuvable."};
  if (!true_field(*account, "actif")) {
    (*session)["revoquee"] = true;
    return SessionRefusal{"Ce compte a été révoqué par le Propriétaire."};
  }
  (*session)["derniere_activite_ms"] = now;
  return &*account;
}

bool revoke_token(SharingState& state, std::string_view token) {
  if (token.empty()) return false;
  bool changed = false;
  for (Json& session : state.sessions) {
    if (!constant_time_equal(text_field(session, "token"), token)) continue;
    // Every matching session is revoked; changed is true only if one of them was not revoked yet.
    changed = changed || !true_field(session, "revoquee");
    session["revoquee"] = true;
  }
  return changed;
}

Json* find_account_by_identifiant(SharingState& state, std::string_view identifiant) {
  for (Json& account : state.comptes) {
    // Only the stored value is lower-cased, so identifiant must already be lower case to match.
    if (lower_case(text_field(account, "identifiant")) == identifiant) return &account;
  }
  return nullptr;
}

Json public_account(const Json& account) {
  // A non-object becomes an empty object, so the erases always act on an object.
  Json out = account.is_object() ? account : Json::object();
  out.erase("sel_hex");
  out.erase("pin_hash_hex");
  out.erase("mot_de_passe_hash_hex");
  return out;
}

}  // namespace mavelo::lan
