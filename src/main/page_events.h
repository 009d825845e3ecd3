// Events the host raises in the page from any thread (a download's progress, for
// instance). The window installs the sink once it exists; before that, and after it
// has gone, events are dropped.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace mavelo {

class PageEvents {
 public:
  // Receives the window event's name and its detail; called on the raising thread.
  using Sink = std::function<void(const std::string& name, const nlohmann::json& detail)>;

  void set_sink(Sink sink);
  void raise(const std::string& name, const nlohmann::json& detail) const;

 private:
  mutable std::mutex mutex_;
  Sink sink_;
};

}  // namespace mavelo
