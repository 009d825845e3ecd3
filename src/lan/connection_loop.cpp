#include "connection_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "request_assembly.h"

namespace mavelo::lan {

namespace {

// After a response, unread input is drained briefly so that the client receives the
// answer rather than a reset.
constexpr std::chrono::milliseconds kDrainTime{200};
constexpr std::size_t kDrainBytes = std::size_t{256} * 1024;

enum class Phase { Reading, Writing, Draining };

enum class SendResult { Done, Blocked, Failed };

// The peer's address as text ("192.168.1.20"); empty when it is not IPv4 or IPv6.
std::string address_text(const sockaddr_storage& peer) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  const void* raw = nullptr;
  if (peer.ss_family == AF_INET) {
    raw = &reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr;
  } else if (peer.ss_family == AF_INET6) {
    raw = &reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
  } else {
    return {};
  }
  return ::inet_ntop(peer.ss_family, raw, text.data(), text.size()) != nullptr ? text.data() : "";
}

}  // namespace

struct Connection {
  using Clock = std::chrono::steady_clock;

  Connection(int socket, std::atomic<std::size_t>& open_count, Clock::time_point now)
      : fd(socket), open(open_count), phase_started(now), last_progress(now) {
    ++open;
  }
  ~Connection() {
    --open;
    ::close(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // What the system still holds to send is dropped when the socket closes: a response
  // cut at its deadline must not go on trickling out.
  void discard_unsent() const {
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }

  void enter(Phase next, Clock::time_point now) {
    phase = next;
    phase_started = now;
    last_progress = now;
  }

  // Sends what the socket takes now; errors end the response (they are not reported).
  SendResult send_some() {
    while (sent < out.size()) {
      const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SendResult::Blocked;
      return SendResult::Failed;
    }
    return SendResult::Done;
  }

  int fd;
  std::string peer;  // the client's address
  std::atomic<std::size_t>& open;
  Phase phase = Phase::Reading;
  Clock::time_point phase_started;
  Clock::time_point last_progress;
  RequestAssembly assembly;
  std::string out;
  std::size_t sent = 0;
  bool input_left = false;
  std::size_t drained = 0;
};

ConnectionLoop::ConnectionLoop(const std::atomic<bool>& running, RequestHandler handler,
                               ConnectionLimits limits)
    : running_(running),
      handler_(std::move(handler)),
      limits_(limits),
      wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      workers_(limits.workers) {}

ConnectionLoop::~ConnectionLoop() {
  {
    const std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  if (pending_listener_ >= 0) ::close(pending_listener_);
  ::close(wake_fd_);
}

void ConnectionLoop::listen(int listener) {
  {
    const std::lock_guard lock(mutex_);
    pending_listener_ = listener;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake();
}

void ConnectionLoop::wait_until_not_listening() {
  wake();
  std::unique_lock lock(mutex_);
  listener_closed_.wait(lock, [this] { return !listening_ && pending_listener_ < 0; });
}

void ConnectionLoop::wake() const {
  const std::uint64_t one = 1;
  std::ignore = ::write(wake_fd_, &one, sizeof one);
}

void ConnectionLoop::close_listener() {
  if (listener_ < 0) return;
  ::close(listener_);
  listener_ = -1;
  {
    const std::lock_guard lock(mutex_);
    listening_ = false;
  }
  listener_closed_.notify_all();
}

void ConnectionLoop::take_handed_back(Clock::time_point now) {
  std::deque<std::shared_ptr<Connection>> back;
  {
    const std::lock_guard lock(mutex_);
    back.swap(handed_back_);
    if (pending_listener_ >= 0 && listener_ < 0) {
      listener_ = std::exchange(pending_listener_, -1);
      listening_ = true;
    }
  }
  for (auto& connection : back) {
    connection->enter(Phase::Writing, now);
    connections_.push_back(std::move(connection));
  }
}

void ConnectionLoop::run() {
  std::vector<pollfd> fds;
  for (;;) {
    auto now = Clock::now();
    take_handed_back(now);
    bool quitting = false;
    {
      const std::lock_guard lock(mutex_);
      quitting = quitting_;
    }
    if (listener_ >= 0 && (quitting || !running_)) close_listener();
    if (quitting) {
      // The host is ending: only the requests being served are waited for.
      connections_.clear();
      if (at_workers_ == 0) {
        const std::lock_guard lock(mutex_);
        if (handed_back_.empty()) return;
      }
    }

    buffered_ = 0;
    bool has_reader = false;
    for (const auto& c : connections_) {
      if (c->phase != Phase::Reading) continue;
      buffered_ += c->assembly.buffered();
      has_reader = true;
    }
    const bool accepting =
        listener_ >= 0 && now >= accept_paused_until_ && (open_ < limits_.max_open || has_reader);
    fds.clear();
    fds.push_back({wake_fd_, POLLIN, 0});
    fds.push_back({accepting ? listener_ : -1, POLLIN, 0});
    Clock::time_point deadline = Clock::time_point::max();
    for (const auto& c : connections_) {
      short events = POLLIN;
      if (c->phase == Phase::Writing) events = POLLOUT;
      if (c->phase == Phase::Reading && c->assembly.reading_body() &&
          buffered_ >= limits_.max_buffered) {
        events = 0;              // the body waits in the system's buffers until room is made,
        c->last_progress = now;  // which is not the client's silence
      }
      fds.push_back({c->fd, events, 0});
      deadline = std::min(deadline, next_deadline(*c));
    }
    if (listener_ >= 0) deadline = std::min(deadline, now + kAcceptPause);
    if (quitting || at_workers_ > 0) deadline = std::min(deadline, now + kAcceptPause);
    int timeout = -1;
    if (deadline != Clock::time_point::max()) {
      timeout = static_cast<int>(std::max<std::int64_t>(
          0, std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
    }
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      std::this_thread::sleep_for(kAcceptErrorPause);
    }
    now = Clock::now();
    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      std::ignore = ::read(wake_fd_, &count, sizeof count);
    }

    const std::size_t polled = fds.size() - 2;
    for (std::size_t i = 0; i < polled; ++i) {
      auto& slot = connections_[i];
      const short revents = fds[i + 2].revents;
      if (revents != 0) {
        if (slot->phase == Phase::Writing) {
          write_to(slot, now);
        } else if (slot->phase == Phase::Draining) {
          drain(slot);
        } else if (fds[i + 2].events == 0) {
          slot.reset();  // closed or failed while its body was waiting for room
        } else {
          read_from(slot, now);
        }
      }
      if (slot) enforce_time_limits(slot, now);
    }
    if ((fds[1].revents & POLLIN) != 0) accept_waiting(now);
    std::erase(connections_, nullptr);
  }
}

ConnectionLoop::Clock::time_point ConnectionLoop::next_deadline(const Connection& c) const {
  switch (c.phase) {
    case Phase::Reading:
      return std::min(c.last_progress + limits_.io_timeout,
                      c.phase_started + limits_.read_deadline);
    case Phase::Writing:
      return std::min(c.last_progress + limits_.io_timeout,
                      c.phase_started + limits_.write_deadline);
    case Phase::Draining: return c.phase_started + kDrainTime;
  }
  return c.phase_started;
}

void ConnectionLoop::enforce_time_limits(std::shared_ptr<Connection>& slot, Clock::time_point now) {
  Connection& c = *slot;
  if (now < next_deadline(c)) return;
  if (c.phase == Phase::Reading && now < c.phase_started + limits_.read_deadline &&
      c.assembly.input_ended() == RequestAssembly::Progress::Complete) {
    hand_over(slot);  // the body stopped coming: what arrived is served
    return;
  }
  if (c.phase == Phase::Writing) c.discard_unsent();
  slot.reset();
}

void ConnectionLoop::accept_waiting(Clock::time_point now) {
  for (;;) {
    const bool at_limit = open_ >= limits_.max_open;
    auto oldest = connections_.end();
    if (at_limit) {
      for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (*it && (*it)->phase == Phase::Reading &&
            (oldest == connections_.end() || (*it)->phase_started < (*oldest)->phase_started)) {
          oldest = it;
        }
      }
      if (oldest == connections_.end()) return;  // the rest wait in the backlog
    }
    sockaddr_storage peer{};
    socklen_t peer_size = sizeof peer;
    const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peer_size,
                             SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) accept_paused_until_ = now + kAcceptErrorPause;
      return;
    }
    if (at_limit) oldest->reset();  // the oldest request still coming in makes room
    connections_.push_back(std::make_shared<Connection>(fd, open_, now));
    connections_.back()->peer = address_text(peer);
    read_from(connections_.back(), now);  // the request has often arrived already
  }
}

void ConnectionLoop::read_from(std::shared_ptr<Connection>& slot, Clock::time_point now) {
  Connection& c = *slot;
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    if (c.assembly.reading_body() && buffered_ >= limits_.max_buffered) return;
    const ssize_t n = ::recv(c.fd, chunk.data(), chunk.size(), 0);
    RequestAssembly::Progress progress = RequestAssembly::Progress::NeedMore;
    if (n > 0) {
      c.last_progress = now;
      buffered_ += static_cast<std::size_t>(n);
      progress = c.assembly.add(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      progress = c.assembly.input_ended();  // closed by the peer, or a failed read
    }
    if (progress == RequestAssembly::Progress::Complete) {
      hand_over(slot);
      return;
    }
    if (progress == RequestAssembly::Progress::Malformed) {
      slot.reset();  // dropped without an answer
      return;
    }
  }
}

void ConnectionLoop::hand_over(std::shared_ptr<Connection>& slot) {
  std::shared_ptr<Connection> c = std::move(slot);
  char next = 0;
  c->input_left = c->assembly.input_left() || ::recv(c->fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  HttpRequest request = c->assembly.take_request();
  request.client_address = c->peer;
  ++at_workers_;
  workers_.submit([this, c = std::move(c), request = std::move(request)]() mutable {
    serve(std::move(c), request);
  });
}

void ConnectionLoop::serve(std::shared_ptr<Connection> c, const HttpRequest& request) {
  bool keep = false;
  try {
    c->out = serialize(handler_(request));
    // Most answers fit in the socket's buffer: sent here, and the connection ends here.
    const SendResult sent = c->send_some();
    keep = sent == SendResult::Blocked || (sent == SendResult::Done && c->input_left);
  } catch (...) {
    // One request must never take the host down; the connection is simply closed.
  }
  if (keep) {
    const std::lock_guard lock(mutex_);
    handed_back_.push_back(std::move(c));
  }
  c.reset();
  if (keep) wake();
  --at_workers_;  // last: once it reaches 0 the loop may end
}

void ConnectionLoop::write_to(std::shared_ptr<Connection>& slot, Clock::time_point now) {
  Connection& c = *slot;
  const std::size_t before = c.sent;
  const SendResult result = c.send_some();
  if (c.sent != before) c.last_progress = now;
  if (result == SendResult::Blocked) return;
  if (result == SendResult::Done && c.input_left) {
    ::shutdown(c.fd, SHUT_WR);
    c.enter(Phase::Draining, now);
    return;
  }
  slot.reset();
}

void ConnectionLoop::drain(std::shared_ptr<Connection>& slot) {
  Connection& c = *slot;
  std::array<char, kReadChunk> sink{};
  for (;;) {
    const ssize_t n = ::recv(c.fd, sink.data(), sink.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) break;
    c.drained += static_cast<std::size_t>(n);
    if (c.drained >= kDrainBytes) break;
  }
  slot.reset();
}

}  // namespace mavelo::lan
