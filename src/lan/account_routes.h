// The routes with which a collaborator's browser recognises the master, joins with
// an invitation code, fetches its salt, signs in and signs out.
#pragma once

#include <cstdint>
#include <string_view>

#include "route_outcome.h"
#include "session_token.h"
#include "sharing_state.h"

namespace mavelo::lan {

[[nodiscard]] RouteOutcome route_info(const SharingState& state);
[[nodiscard]] RouteOutcome route_salt(SharingState& state, std::string_view query);
[[nodiscard]] RouteOutcome route_rejoindre(SharingState& state, const Json& body, std::int64_t now);
[[nodiscard]] RouteOutcome route_login(SharingState& state, const Json& body, std::int64_t now,
                                       const TokenSource& new_token);
[[nodiscard]] RouteOutcome route_logout(SharingState& state, std::string_view bearer);

}  // namespace mavelo::lan
