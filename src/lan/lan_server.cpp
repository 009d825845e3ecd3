#include "lan_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "bounded_json.h"
#include "command_registry.h"
#include "json_text.h"
#include "local_address.h"
#include "sharing_operations.h"
#include "snapshot_routes.h"

namespace mavelo::lan {

namespace {

std::string system_error_text(int error) {
  return std::system_category().message(error);
}

// A listening socket on 0.0.0.0:port, or -1 with errno set.
int listen_on(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

}  // namespace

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
  const auto first = static_cast<int>(port == 0 ? kDefaultPort : port);
  int listener = -1;
  for (int p = first; p < first + kPortsTried && p <= 65534 && listener < 0; ++p) {
    listener = listen_on(static_cast<std::uint16_t>(p));
  }
  if (listener < 0) listener = listen_on(0);
  if (listener < 0) {
    throw CommandFailure("Impossible d'ouvrir le port Wi-Fi local : " + system_error_text(errno));
  }
  // 5. The port actually bound.
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
    const int error = errno;
    ::close(listener);
    throw CommandFailure("Adresse locale indisponible : " + system_error_text(error));
  }
  // 6. Non-blocking, so that the accept loop never waits inside accept().
  const int flags = ::fcntl(listener, F_GETFL, 0);
  if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(listener);
    throw CommandFailure("Configuration socket impossible : " + system_error_text(error));
  }
  // 7. The address shown to the owner.
  const std::string address = discover_local_address();

  // 8. Running.
  const std::lock_guard lock(shared_->mutex);
  shared_->state.ip = address;
  shared_->state.port = ntohs(bound.sin_port);
  shared_->running = true;
  loop_.listen(listener);
  return json_text(sharing_status(shared_->state, true, services_.now()));
}

void LanServer::stop() {
  shared_->running = false;
}

}  // namespace mavelo::lan
