// The host's start-up sequence, shared by the application and the test host that checks
// updates against a local server: shared state, command table, application context on a
// thread of its own, then the main window until it is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page_events.h"
#include "update_commands.h"

namespace mavelo {

struct HostSeams {
  // Where the update commands download to, whom they trust, how they hand over.
  std::function<updates::UpdateEnvironment(const std::shared_ptr<const PageEvents>&)>
      update_environment = updates::platform_update_environment;
  // Manifest keys the page accepts besides its built-in ones: empty in the application.
  std::vector<std::string> extra_update_keys;
};

// Runs the host; returns the process's exit code.
int run_host(int argc, char** argv, const HostSeams& seams);

}  // namespace mavelo
