// One running window per profile: a second start finds the first one's lock, asks it to
// bring its window forward, and ends without touching the data.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace mavelo::platform::browser_app {

class SingleInstance {
 public:
  SingleInstance() = default;
  virtual ~SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock kept in `dir`. When another process holds it, signals that process and
  // returns nullptr. `on_wake` runs on a thread of its own each time a later start signals.
  // Throws std::runtime_error (French text) when the lock cannot be made at all.
  static std::unique_ptr<SingleInstance> acquire(const std::filesystem::path& dir,
                                                 std::function<void()> on_wake);
};

}  // namespace mavelo::platform::browser_app
