// The routes with which a collaborator's browser recognises the master, joins with
// an invitation code, fetches its salt, signs in and signs out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "route_outcome.h"
#include "session_token.h"
#include "sharing_state.h"

namespace mavelo::lan {

[[nodiscard]] RouteOutcome route_info(const SharingState& state);
[[nodiscard]] RouteOutcome route_salt(SharingState& state, std::string_view query);
// `client` is the client's address: wrong codes are held back per address.
[[nodiscard]] RouteOutcome route_rejoindre(SharingState& state, const Json& body, std::int64_t now,
                                           const std::string& client);
// Failed sign-ins are held back per identifier and client address, and more slowly per
// identifier from every address together.
[[nodiscard]] RouteOutcome route_login(SharingState& state, const Json& body, std::int64_t now,
                                       const TokenSource& new_token, const std::string& client);
// Only a session still open is closed (and the state file stored); any other token
// changes nothing.
[[nodiscard]] RouteOutcome route_logout(SharingState& state, std::string_view bearer);

}  // namespace mavelo::lan
