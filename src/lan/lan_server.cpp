#include "lan_server.h"

#include <system_error>

#include "bounded_json.h"
#include "command_registry.h"
#include "error_text.h"
#include "json_text.h"
#include "local_address.h"
#include "sharing_operations.h"
#include "snapshot_routes.h"

namespace mavelo::lan {

LanServer::LanServer(std::shared_ptr<SharedHostState> shared, const AssetTable& assets,
                     SharingServices services, ConnectionLimits limits)
    : shared_(std::move(shared)),
      assets_(assets),
      services_(std::move(services)),
      loop_(
          shared_->running,
          [this](const HttpRequest& request) {
            return serve_request(*shared_, services_, assets_, request);
          },
          limits) {}

LanServer::~LanServer() {
  shared_->running = false;
}

std::string LanServer::start(std::int64_t port, const std::string& snapshot_json) {
  const std::lock_guard start_lock(start_mutex_);
  // 1-2. The snapshot (ignored when it does not parse) and the state file.
  const Json snapshot = parse_bounded(snapshot_json, kMaxDocumentDepth);
  {
    const std::lock_guard lock(shared_->mutex);
    if (!snapshot.is_discarded()) apply_snapshot(shared_->state, snapshot);
    services_.files.load_state(shared_->state, services_.now());
    services_.files.restore_pending_once(shared_->state);
    // 3. Already running: nothing is bound again.
    if (shared_->running) {
      return json_text(sharing_status(shared_->state, true, services_.now()));
    }
  }
  loop_.wait_until_not_listening();  // a previous listener is closed within one pause

  // 4. The requested port and the nine above it, then any free port.
  // The listener is non-blocking, so that the accept loop never waits inside accept().
  const auto first = static_cast<int>(port == 0 ? kDefaultPort : port);
  std::error_code error;
  platform::Socket listener = platform::kNoSocket;
  for (int p = first; p < first + kPortsTried && p <= 65534 && listener == platform::kNoSocket;
       ++p) {
    listener = platform::listen_tcp(static_cast<std::uint16_t>(p), error);
  }
  if (listener == platform::kNoSocket) listener = platform::listen_tcp(0, error);
  if (listener == platform::kNoSocket) {
    throw CommandFailure("Impossible d'ouvrir le port Wi-Fi local : " +
                         platform::error_text(error));
  }
  // 5. The port actually bound.
  const std::uint16_t bound = platform::bound_port(listener, error);
  if (bound == 0) {
    platform::close_socket(listener);
    throw CommandFailure("Adresse locale indisponible : " + platform::error_text(error));
  }
  // 7. The address shown to the owner.
  const std::string address = discover_local_address();

  // 8. Running.
  const std::lock_guard lock(shared_->mutex);
  shared_->state.ip = address;
  shared_->state.port = bound;
  shared_->running = true;
  loop_.listen(listener);
  return json_text(sharing_status(shared_->state, true, services_.now()));
}

void LanServer::stop() {
  shared_->running = false;
}

}  // namespace mavelo::lan
