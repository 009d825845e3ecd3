// One running window per data folder, whichever window shows it: a second start finds the
// first one's lock, asks it to bring its window forward, and ends without touching the data.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace mavelo::platform::browser_app {

class SingleInstance {
 public:
  SingleInstance() = default;
  virtual ~SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock kept in `dir`. When another process holds it, signals that process and
  // returns nullptr. Throws std::runtime_error (French text) when the lock cannot be made.
  static std::unique_ptr<SingleInstance> acquire(const std::filesystem::path& dir);

  // What a later start's signal does, run on a thread of its own; a signal that comes
  // before the window is there to answer it is dropped.
  void on_wake(std::function<void()> handler) {
    const std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }

 protected:
  void woken() {
    std::function<void()> handler;
    {
      const std::lock_guard lock(mutex_);
      handler = handler_;
    }
    if (handler) handler();
  }

 private:
  std::mutex mutex_;
  std::function<void()> handler_;
};

}  // namespace mavelo::platform::browser_app
