// The owner's published copy and the collaborators' changes: applying a snapshot,
// reading the copy, submitting a change.
#pragma once

#include <cstdint>

#include "applied_operations.h"
#include "route_outcome.h"
#include "sharing_state.h"

namespace mavelo::lan {

// Applies a parsed snapshot; every key is optional and a key of the wrong type is
// ignored. The revision grows by one.
void apply_snapshot(SharingState& state, const Json& snapshot);

// GET /api/wifi/snapshot once the session check yielded `account`. The answer carries an
// entity tag made from its content (revision aside); a request whose If-None-Match holds
// that tag gets 304 with no body, so an unchanged copy is not sent again.
[[nodiscard]] RouteOutcome route_snapshot(SharingState& state, const Json& account,
                                          std::string_view if_none_match = {});

// POST /api/wifi/mutate once the session check yielded `account`. The record is moved
// out of `body`.
[[nodiscard]] RouteOutcome route_mutate(SharingState& state, const Json& account, Json& body,
                                        std::int64_t now);

// Role rules the server applies to a change (the permission flags of the roles).
[[nodiscard]] bool role_may_write(std::string_view role);
[[nodiscard]] bool role_may_delete(std::string_view role);

}  // namespace mavelo::lan
