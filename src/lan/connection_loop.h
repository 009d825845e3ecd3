// The sharing server's connections. One thread accepts them and reads their requests
// without blocking; a few workers serve complete requests; what a worker cannot send at
// once is written by the same thread as the client takes it. A slow or silent client
// therefore costs a buffer, never a thread, and the total of both stays bounded.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "http_request.h"
#include "http_response.h"
#include "lan_limits.h"
#include "sockets.h"
#include "worker_pool.h"

namespace mavelo::lan {

// The limits are in lan_limits.h; these pauses only pace the accepting thread.
inline constexpr std::chrono::milliseconds kAcceptPause{30};
inline constexpr std::chrono::milliseconds kAcceptErrorPause{60};

struct ConnectionLimits {
  std::chrono::milliseconds io_timeout = kIoTimeout;
  std::chrono::milliseconds read_deadline = kRequestReadDeadline;
  std::chrono::milliseconds write_deadline = kResponseWriteDeadline;
  std::size_t max_open = kMaxOpenConnections;
  std::size_t max_buffered = kMaxBufferedBytes;
  unsigned workers = kRequestWorkers;
  unsigned max_requests = kMaxRequestsPerConnection;
};

using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;

struct Connection;

class ConnectionLoop {
 public:
  // `running` is the server's flag: while it is clear the loop holds no listener.
  ConnectionLoop(const std::atomic<bool>& running, RequestHandler handler, ConnectionLimits limits);
  // Closes the listener and every connection once the requests being served are done.
  ~ConnectionLoop();
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  // Takes connections from `listener` (listening and non-blocking) while the running
  // flag is set; the loop closes it within one pause once the flag is cleared.
  void listen(platform::Socket listener);

  // Returns once the loop holds no listener.
  void wait_until_not_listening();

  // Connections accepted and not yet closed.
  [[nodiscard]] std::size_t open_connections() const { return open_; }

 private:
  using Clock = std::chrono::steady_clock;

  void run();
  void take_handed_back(Clock::time_point now);
  void close_listener();
  void accept_waiting(Clock::time_point now);
  void read_from(std::shared_ptr<Connection>& slot, Clock::time_point now);
  void hand_over(std::shared_ptr<Connection>& slot);
  void write_to(std::shared_ptr<Connection>& slot, Clock::time_point now);
  void drain(std::shared_ptr<Connection>& slot);
  void await_next_request(Connection& connection, Clock::time_point now);
  [[nodiscard]] int idle_seconds() const;
  [[nodiscard]] std::vector<std::shared_ptr<Connection>>::iterator room_to_make();
  void enforce_time_limits(std::shared_ptr<Connection>& slot, Clock::time_point now);
  [[nodiscard]] Clock::time_point next_deadline(const Connection& connection) const;
  void serve(std::shared_ptr<Connection> connection, const HttpRequest& request);
  void wake() const;

  const std::atomic<bool>& running_;
  RequestHandler handler_;
  ConnectionLimits limits_;
  std::atomic<std::size_t> open_{0};
  std::atomic<std::size_t> at_workers_{0};
  platform::Wakeup wakeup_;

  // Owned by the loop's thread.
  platform::Socket listener_ = platform::kNoSocket;
  Clock::time_point accept_paused_until_{};
  std::size_t buffered_ = 0;  // request bytes held by the connections being read
  std::vector<std::shared_ptr<Connection>> connections_;

  std::mutex mutex_;  // guards what the other threads hand to the loop
  std::condition_variable listener_closed_;
  platform::Socket pending_listener_ = platform::kNoSocket;
  bool listening_ = false;
  bool quitting_ = false;
  std::deque<std::shared_ptr<Connection>> handed_back_;

  WorkerPool workers_;
  std::thread thread_;
};

}  // namespace mavelo::lan
