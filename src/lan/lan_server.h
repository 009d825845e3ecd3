// The LAN sharing server: binding and the start and stop commands; the connections are
// the connection loop's.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "asset_table.h"
#include "connection_loop.h"
#include "lan_limits.h"
#include "request_router.h"
#include "sharing_state.h"

namespace mavelo::lan {

class LanServer {
 public:
  LanServer(std::shared_ptr<SharedHostState> shared, const AssetTable& assets,
            SharingServices services, ConnectionLimits limits = {});
  ~LanServer();
  LanServer(const LanServer&) = delete;
  LanServer& operator=(const LanServer&) = delete;

  // demarrer_serveur_wifi: applies the snapshot, reloads the state file, binds (unless
  // already running) and returns the sharing status as text. Throws CommandFailure
  // with the start failure texts.
  std::string start(std::int64_t port, const std::string& snapshot_json);

  // arreter_serveur_wifi: the listener is closed within one pause; accepted
  // connections are served to the end.
  void stop();

  [[nodiscard]] const SharingServices& services() const { return services_; }
  [[nodiscard]] SharedHostState& shared() const { return *shared_; }

  // Connections accepted and not yet closed.
  [[nodiscard]] std::size_t open_connections() const { return loop_.open_connections(); }

 private:
  std::shared_ptr<SharedHostState> shared_;
  const AssetTable& assets_;
  SharingServices services_;
  std::mutex start_mutex_;  // start and stop are called from the command thread
  ConnectionLoop loop_;     // last: it ends first, while what it serves is still there
};

}  // namespace mavelo::lan
