// Registration of the application's own commands, grouped by the module that owns them.
#pragma once

#include <memory>

#include "command_registry.h"
#include "sharing_state.h"
#include "update_commands.h"

namespace mavelo {

void register_commands(CommandRegistry& registry,
                       const std::shared_ptr<lan::SharedHostState>& sharing,
                       updates::UpdateEnvironment update_environment);

}  // namespace mavelo
