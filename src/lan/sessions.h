// Collaborator sessions: which are active, the check every authenticated route runs,
// and revocation by token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "lan_limits.h"
#include "sharing_state.h"

namespace mavelo::lan {

[[nodiscard]] bool session_is_active(const Json& session, std::int64_t now);

// The active sessions, whole objects, in their order.
[[nodiscard]] Json active_sessions(const SharingState& state, std::int64_t now);

struct SessionRefusal {
  std::string message;  // answered with status 401
};

// On success the account the session belongs to (points into `state.comptes`).
using SessionCheck = std::variant<const Json*, SessionRefusal>;

[[nodiscard]] SessionCheck check_session(SharingState& state, std::string_view token,
                                         std::int64_t now);

// Marks every session with this token revoked; an empty token matches none. True when a
// session that was not revoked yet is revoked now.
bool revoke_token(SharingState& state, std::string_view token);

// The first account whose `identifiant` in lower case equals `identifiant`.
[[nodiscard]] Json* find_account_by_identifiant(SharingState& state, std::string_view identifiant);

// The account without `sel_hex`, `pin_hash_hex` and `mot_de_passe_hash_hex`.
[[nodiscard]] Json public_account(const Json& account);

// The text in lower case, over the whole of Unicode.
[[nodiscard]] std::string lower_case(std::string_view text);
[[nodiscard]] std::string trim_text(std::string_view text);

}  // namespace mavelo::lan
