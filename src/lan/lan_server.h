// The LAN sharing server: binding, the accept thread, and one short-lived thread per
// connection that serves exactly one request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "asset_table.h"
#include "connection_io.h"
#include "request_router.h"
#include "sharing_state.h"

namespace mavelo::lan {

// Connections served at once; further ones wait in the listener's backlog.
inline constexpr std::size_t kMaxConnectionThreads = 64;
inline constexpr int kPortsTried = 10;
inline constexpr std::chrono::milliseconds kAcceptPause{30};
inline constexpr std::chrono::milliseconds kAcceptErrorPause{60};

struct ServerLimits {
  ReadLimits read;
  std::size_t max_connections = kMaxConnectionThreads;
};

class LanServer {
 public:
  LanServer(std::shared_ptr<SharedHostState> shared, const AssetTable& assets,
            SharingServices services, ServerLimits limits = {});
  ~LanServer();
  LanServer(const LanServer&) = delete;
  LanServer& operator=(const LanServer&) = delete;

  // demarrer_serveur_wifi: applies the snapshot, reloads the state file, binds (unless
  // already running) and returns the sharing status as text. Throws CommandFailure
  // with the start failure texts.
  std::string start(std::int64_t port, const std::string& snapshot_json);

  // arreter_serveur_wifi: the accept thread leaves its loop within one pause;
  // accepted connections are served to the end.
  void stop();

  [[nodiscard]] const SharingServices& services() const { return services_; }
  [[nodiscard]] SharedHostState& shared() const { return *shared_; }

  // Connections being served right now.
  [[nodiscard]] std::size_t active_connections();

 private:
  void accept_loop(int listener);
  void serve_connection(int fd);
  void join_accept_thread();

  std::shared_ptr<SharedHostState> shared_;
  const AssetTable& assets_;
  SharingServices services_;
  ServerLimits limits_;

  std::mutex start_mutex_;  // start and stop are called from the command thread
  std::thread accept_thread_;

  std::mutex connections_mutex_;
  std::condition_variable connections_changed_;
  std::size_t active_ = 0;
};

}  // namespace mavelo::lan
