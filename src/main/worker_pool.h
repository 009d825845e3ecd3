// A small fixed pool of background threads for commands that must not hold the
// window's thread (downloads and the like). Jobs start in submission order.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mavelo {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads = 2);
  // Same as shut_down().
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  WorkerPool(WorkerPool&&) = delete;
  WorkerPool& operator=(WorkerPool&&) = delete;

  // Queues a job; once the pool is shutting down the job is dropped without running.
  void submit(std::function<void()> job);

  // Drops the jobs that have not started and refuses new ones; running jobs go on.
  void stop();

  // stop(), then waits for the running jobs to return. Running jobs are expected to
  // watch their own cancellation and return promptly.
  void shut_down();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace mavelo
