#include "commands.h"

#include "bridge_commands.h"

namespace mavelo {

void register_commands(CommandRegistry& registry,
                       const std::shared_ptr<lan::SharedHostState>& /*sharing*/) {
  // Each feature registers its commands here as it lands.
  bridge::register_bridge_commands(registry);
}

}  // namespace mavelo
