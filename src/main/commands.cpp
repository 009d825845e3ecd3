#include "commands.h"

#include <utility>

#include "bridge_commands.h"
#include "lan_commands.h"
#include "update_commands.h"

namespace mavelo {

void register_commands(CommandRegistry& registry,
                       const std::shared_ptr<lan::SharedHostState>& sharing,
                       updates::UpdateEnvironment update_environment) {
  // Each feature registers its commands here as it lands.
  bridge::register_bridge_commands(registry);
  lan::register_lan_commands(registry, sharing, embedded_assets());
  updates::register_update_commands(registry, std::move(update_environment));
}

}  // namespace mavelo
