// The seven commands of Wi-Fi sharing in the host's command table.
#pragma once

#include <memory>

#include "asset_table.h"
#include "command_registry.h"
#include "lan_server.h"
#include "sharing_state.h"

namespace mavelo::lan {

// The services of the running host: system clock, system random tokens, and the state
// files in the application's data folder (none when the platform has no such folder).
[[nodiscard]] SharingServices host_services();

// Registers demarrer_serveur_wifi, arreter_serveur_wifi, etat_serveur_wifi,
// maj_snapshot_wifi, tirer_mutations_wifi, confirmer_mutations_wifi and
// revoquer_session_wifi. The server is
// kept alive by the registered commands; `assets` must outlive the registry.
void register_lan_commands(CommandRegistry& registry,
                           const std::shared_ptr<SharedHostState>& sharing,
                           const AssetTable& assets, SharingServices services = host_services(),
                           ConnectionLimits limits = {});

}  // namespace mavelo::lan
