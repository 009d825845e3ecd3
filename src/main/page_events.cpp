/*
 * One mutex guards the sink, so a raise runs the sink under the lock and a concurrent set_sink
 * waits until it returns.
 */
#include "page_events.h"

#include <utility>

namespace mavelo {

void PageEvents::set_sink(Sink sink) {
  const std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void PageEvents::raise(const std::string& name, const nlohmann::json& detail) const {
  const std::lock_guard lock(mutex_);
  if (sink_) sink_(name, detail);
}

}  // namespace mavelo
