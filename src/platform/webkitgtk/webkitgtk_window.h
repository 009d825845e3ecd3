// The main window as a WebKitGTK web view in a GTK window.
#pragma once

#include "main_window.h"
#include "single_instance.h"

namespace mavelo::platform {

// `instance` is the data folder's lock, held by the caller for the whole run.
int run_webkitgtk_window(const AppContext& context, const CommandRegistry& commands,
                         WorkerPool& workers, const WindowOptions& options,
                         browser_app::SingleInstance& instance);

}  // namespace mavelo::platform
