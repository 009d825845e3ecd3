// The platform's main window: a native window hosting a web view that shows the
// embedded UI and routes the page's command calls to the registry.
#pragma once

#include <string>
#include <vector>

#include "app_context.h"
#include "command_registry.h"
#include "page_events.h"
#include "worker_pool.h"

namespace mavelo::platform {

struct WindowOptions {
  // Started by a WebDriver: let the driver control the existing web view, and
  // answer print requests without opening a dialog.
  bool automation = false;
  // Where background commands raise their events; the window relays them to the page.
  PageEvents* events = nullptr;
  // Manifest keys the page accepts besides its built-in ones; only the test host sets them.
  std::vector<std::string> extra_update_keys;
  // Show the UI in an installed Chromium-family browser driven over its private debugging
  // pipe instead of the platform's own web view.
  bool browser_window = false;
};

// Opens the window and runs the event loop until it is closed. Returns the exit code.
int run_main_window(const AppContext& context, const CommandRegistry& commands, WorkerPool& workers,
                    const WindowOptions& options);

}  // namespace mavelo::platform
