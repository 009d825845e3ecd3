/*
 * Runs queued jobs on a fixed set of threads that share one mutex-guarded deque and the stopping_
 * flag; each thread takes the front job under the lock and runs it outside the lock. Once
 * stopping_ is set, a woken thread returns at once, and stop() has already emptied the queue.
 */
#include "worker_pool.h"

#include <utility>

namespace mavelo {

WorkerPool::WorkerPool(unsigned threads) {
  // Asking for zero threads still starts one, so queued jobs always have a thread to run them.
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  shut_down();
}

void WorkerPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  ready_.notify_all();
  // `dropped` is destroyed here, outside the lock, releasing whatever the jobs held.
}

void WorkerPool::shut_down() {
  stop();
  for (auto& t : threads_) {
    // joinable() lets shut_down run twice, for instance explicitly and then from the destructor,
    // without joining a thread twice.
    if (t.joinable()) t.join();
  }
}

void WorkerPool::submit(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace mavelo
