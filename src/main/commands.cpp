#include "commands.h"

#include "bridge_commands.h"
#include "lan_commands.h"

namespace mavelo {

void register_commands(CommandRegistry& registry,
                       const std::shared_ptr<lan::SharedHostState>& sharing) {
  // Each feature registers its commands here as it lands.
  bridge::register_bridge_commands(registry);
  lan::register_lan_commands(registry, sharing, embedded_assets());
}

}  // namespace mavelo
