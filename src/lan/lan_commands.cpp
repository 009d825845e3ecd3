/*
 * Builds one LanServer and registers the Wi-Fi sharing commands in the host's table, each as a
 * lambda holding a shared pointer to that server, so the server lives as long as any registered
 * command does. Start and stop go to the server itself. Status, snapshot publication, pull,
 * confirmation and revocation go through the shared host state and services the server exposes, so
 * they act on the same state the connection loop serves.
 */
#include "lan_commands.h"

#include "paths.h"
#include "sharing_operations.h"

namespace mavelo::lan {

namespace {
// Marks are whole numbers the page reads exactly (at most 2^53 - 1).
constexpr std::int64_t kLargestLot = (std::int64_t{1} << 53) - 1;
}  // namespace

SharingServices host_services() {
  SharingServices services;
  // With no data root, files keeps its default-constructed value instead of being pointed at the
  // data folder.
  if (!platform::app_data_root().empty()) services.files = StateFiles(platform::app_data_dir());
  return services;
}

void register_lan_commands(CommandRegistry& registry,
                           const std::shared_ptr<SharedHostState>& sharing,
                           const AssetTable& assets, SharingServices services,
                           ConnectionLimits limits) {
  // The server is built once, here, and every lambda below captures the same pointer.
  auto server = std::make_shared<LanServer>(sharing, assets, std::move(services), limits);

  registry.add("demarrer_serveur_wifi",
               {{"port", ArgType::Integer, 0, 65535}, {"snapshotJson", ArgType::Text}},
               [server](const CommandArgs& args) -> Json {
                 return server->start(args.integer("port"), args.text("snapshotJson"));
               });
  registry.add("arreter_serveur_wifi", {}, [server](const CommandArgs&) -> Json {
    server->stop();
    return nullptr;
  });
  registry.add("etat_serveur_wifi", {}, [server](const CommandArgs&) -> Json {
    return status_text(server->shared(), server->services());
  });
  registry.add("maj_snapshot_wifi", {{"snapshotJson", ArgType::Text}},
               [server](const CommandArgs& args) -> Json {
                 return publish_snapshot(server->shared(), args.text("snapshotJson"));
               });
  registry.add("tirer_mutations_wifi", {}, [server](const CommandArgs&) -> Json {
    return pull_text(server->shared(), server->services());
  });
  // The declared range is 0 to kLargestLot, so a value admitted under these bounds converts
  // unchanged in the cast to uint64 below.
  registry.add("confirmer_mutations_wifi", {{"lot", ArgType::Integer, 0, kLargestLot}},
               [server](const CommandArgs& args) -> Json {
                 return confirm_text(server->shared(), server->services(),
                                     static_cast<std::uint64_t>(args.integer("lot")));
               });
  registry.add("revoquer_session_wifi", {{"token", ArgType::Text}},
               [server](const CommandArgs& args) -> Json {
                 revoke_session(server->shared(), server->services(), args.text("token"));
                 return nullptr;
               });
}

}  // namespace mavelo::lan
