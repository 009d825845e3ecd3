#include "connection_loop.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "request_assembly.h"
#include "sockets.h"

namespace mavelo::lan {

namespace {

using platform::IoStatus;
using platform::kNoSocket;
using platform::Socket;

// After a response, unread input is drained briefly so that the client receives the
// answer rather than a reset.
constexpr std::chrono::milliseconds kDrainTime{200};
constexpr std::size_t kDrainBytes = std::size_t{256} * 1024;

enum class Phase { Reading, Writing, Draining };

enum class SendResult { Done, Blocked, Failed };

}  // namespace

struct Connection {
  using Clock = std::chrono::steady_clock;

  Connection(Socket socket, std::atomic<std::size_t>& open_count, Clock::time_point now)
      : fd(socket), open(open_count), phase_started(now), last_progress(now) {
    ++open;
  }
  ~Connection() {
    --open;
    platform::close_socket(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // What the system still holds to send is dropped when the socket closes: a response
  // cut at its deadline must not go on trickling out.
  void discard_unsent() const { platform::drop_unsent_on_close(fd); }

  void enter(Phase next, Clock::time_point now) {
    phase = next;
    phase_started = now;
    last_progress = now;
  }

  // Sends what the socket takes now; errors end the response (they are not reported).
  SendResult send_some() {
    while (sent < out.size()) {
      const auto [status, n] = platform::send_some(fd, std::string_view(out).substr(sent));
      if (status == IoStatus::Done && n > 0) {
        sent += n;
        continue;
      }
      if (status == IoStatus::WouldBlock) return SendResult::Blocked;
      return SendResult::Failed;
    }
    return SendResult::Done;
  }

  Socket fd;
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
  unsigned served = 0;      // requests answered on this connection
  bool keep_alive = false;  // the answer being sent keeps the connection for another request
};

ConnectionLoop::ConnectionLoop(const std::atomic<bool>& running, RequestHandler handler,
                               ConnectionLimits limits)
    : running_(running), handler_(std::move(handler)), limits_(limits), workers_(limits.workers) {}

ConnectionLoop::~ConnectionLoop() {
  {
    const std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  platform::close_socket(pending_listener_);
}

void ConnectionLoop::listen(Socket listener) {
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
  listener_closed_.wait(lock, [this] { return !listening_ && pending_listener_ == kNoSocket; });
}

void ConnectionLoop::wake() const {
  wakeup_.signal();
}

void ConnectionLoop::close_listener() {
  if (listener_ == kNoSocket) return;
  platform::close_socket(listener_);
  listener_ = kNoSocket;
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
    if (pending_listener_ != kNoSocket && listener_ == kNoSocket) {
      listener_ = std::exchange(pending_listener_, kNoSocket);
      listening_ = true;
    }
  }
  for (auto& connection : back) {
    if (connection->sent == connection->out.size() && connection->keep_alive) {
      await_next_request(*connection, now);
    } else {
      connection->enter(Phase::Writing, now);
    }
    connections_.push_back(std::move(connection));
  }
}

void ConnectionLoop::run() {
  std::vector<platform::PollItem> fds;
  for (;;) {
    auto now = Clock::now();
    take_handed_back(now);
    bool quitting = false;
    {
      const std::lock_guard lock(mutex_);
      quitting = quitting_;
    }
    if (listener_ != kNoSocket && (quitting || !running_)) close_listener();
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
    const bool accepting = listener_ != kNoSocket && now >= accept_paused_until_ &&
                           (open_ < limits_.max_open || has_reader);
    fds.clear();
    fds.push_back({wakeup_.handle(), platform::kWantRead});
    fds.push_back({accepting ? listener_ : kNoSocket, platform::kWantRead});
    Clock::time_point deadline = Clock::time_point::max();
    for (const auto& c : connections_) {
      unsigned events = platform::kWantRead;
      if (c->phase == Phase::Writing) events = platform::kWantWrite;
      if (c->phase == Phase::Reading && c->assembly.reading_body() &&
          buffered_ >= limits_.max_buffered) {
        events = 0;              // the body waits in the system's buffers until room is made,
        c->last_progress = now;  // which is not the client's silence
      }
      fds.push_back({c->fd, events});
      deadline = std::min(deadline, next_deadline(*c));
    }
    if (listener_ != kNoSocket) deadline = std::min(deadline, now + kAcceptPause);
    if (quitting || at_workers_ > 0) deadline = std::min(deadline, now + kAcceptPause);
    int timeout = -1;
    if (deadline != Clock::time_point::max()) {
      timeout = static_cast<int>(std::max<std::int64_t>(
          0, std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
    }
    if (!platform::wait_ready(fds, timeout)) std::this_thread::sleep_for(kAcceptErrorPause);
    now = Clock::now();
    if (fds[0].ready) wakeup_.clear();

    const std::size_t polled = fds.size() - 2;
    for (std::size_t i = 0; i < polled; ++i) {
      auto& slot = connections_[i];
      if (fds[i + 2].ready) {
        if (slot->phase == Phase::Writing) {
          write_to(slot, now);
        } else if (slot->phase == Phase::Draining) {
          drain(slot);
        } else if (fds[i + 2].want == 0) {
          slot.reset();  // closed or failed while its body was waiting for room
        } else {
          read_from(slot, now);
        }
      }
      if (slot) enforce_time_limits(slot, now);
    }
    if (fds[1].ready) accept_waiting(now);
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

std::vector<std::shared_ptr<Connection>>::iterator ConnectionLoop::room_to_make() {
  // An idle kept connection first (it holds no request), else the oldest request still
  // coming in.
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    const auto& c = *it;
    if (!c || c->phase != Phase::Reading) continue;
    if (c->served > 0 && c->assembly.buffered() == 0) return it;
    if (oldest == connections_.end() || c->phase_started < (*oldest)->phase_started) oldest = it;
  }
  return oldest;
}

void ConnectionLoop::accept_waiting(Clock::time_point now) {
  for (;;) {
    const bool at_limit = open_ >= limits_.max_open;
    auto oldest = connections_.end();
    if (at_limit) {
      oldest = room_to_make();
      if (oldest == connections_.end()) return;  // the rest wait in the backlog
    }
    IoStatus status = IoStatus::Failed;
    std::string peer;
    const Socket fd = platform::accept_connection(listener_, status, peer);
    if (fd == kNoSocket) {
      if (status != IoStatus::WouldBlock) accept_paused_until_ = now + kAcceptErrorPause;
      return;
    }
    if (at_limit) oldest->reset();  // makes room
    connections_.push_back(std::make_shared<Connection>(fd, open_, now));
    connections_.back()->peer = std::move(peer);
    read_from(connections_.back(), now);  // the request has often arrived already
  }
}

void ConnectionLoop::read_from(std::shared_ptr<Connection>& slot, Clock::time_point now) {
  Connection& c = *slot;
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    if (c.assembly.reading_body() && buffered_ >= limits_.max_buffered) return;
    const auto [status, n] = platform::receive_some(c.fd, chunk);
    RequestAssembly::Progress progress = RequestAssembly::Progress::NeedMore;
    if (status == IoStatus::Done) {
      c.last_progress = now;
      buffered_ += n;
      progress = c.assembly.add(std::string_view(chunk.data(), n));
    } else if (status == IoStatus::WouldBlock) {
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
  c->input_left = c->assembly.input_left() || platform::has_input_waiting(c->fd);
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
    // A client that sent more than its request is answered and closed, as before; so is a
    // HEAD, whose answer carries the body a GET would (the client stops at the headers).
    c->keep_alive = request.keep_alive && request.method != "HEAD" && !c->input_left &&
                    c->served + 1 < limits_.max_requests;
    c->out = serialize(handler_(request), c->keep_alive ? idle_seconds() : 0);
    ++c->served;
    // Most answers fit in the socket's buffer: sent here, and the connection ends here
    // unless it is kept for the next request.
    const SendResult sent = c->send_some();
    keep = sent == SendResult::Blocked ||
           (sent == SendResult::Done && (c->input_left || c->keep_alive));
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
  if (result == SendResult::Done && c.keep_alive) {
    await_next_request(c, now);
    return;
  }
  if (result == SendResult::Done && c.input_left) {
    platform::stop_sending(c.fd);
    c.enter(Phase::Draining, now);
    return;
  }
  slot.reset();
}

int ConnectionLoop::idle_seconds() const {
  // The header counts whole seconds: at least one.
  return std::max(
      1, static_cast<int>(std::chrono::floor<std::chrono::seconds>(limits_.io_timeout).count()));
}

void ConnectionLoop::await_next_request(Connection& c, Clock::time_point now) {
  c.out.clear();
  c.sent = 0;
  c.keep_alive = false;
  c.assembly = RequestAssembly{};
  c.enter(Phase::Reading, now);
}

void ConnectionLoop::drain(std::shared_ptr<Connection>& slot) {
  Connection& c = *slot;
  std::array<char, kReadChunk> sink{};
  for (;;) {
    const auto [status, n] = platform::receive_some(c.fd, sink);
    if (status == IoStatus::WouldBlock) return;
    if (status != IoStatus::Done) break;
    c.drained += n;
    if (c.drained >= kDrainBytes) break;
  }
  slot.reset();
}

}  // namespace mavelo::lan
