// What every desktop window runs in its page, whatever carries the calls: the definition of
// `window.__MAVELO_HOST__` (each window's start script brings its own `invoke`) and the
// expression that raises a host event.
#pragma once

#include <string>
#include <vector>

#include "command_registry.h"

namespace mavelo {

// The statement that defines the frozen host object around a function `invoke` in scope,
// with this build's platform and the extra manifest keys of a test host when there are any.
[[nodiscard]] std::string host_object_definition(const std::vector<std::string>& extra_update_keys);

// Puts the definition where `script` holds the marker `/*HOST_OBJECT*/`.
[[nodiscard]] std::string with_host_object(std::string script,
                                           const std::vector<std::string>& extra_update_keys);

// The expression that raises a host event in the page, with its detail.
[[nodiscard]] std::string event_expression(const std::string& name, const Json& detail);

}  // namespace mavelo
