// The main window as a WebKitGTK web view in a GTK window.
#pragma once

#include "main_window.h"

namespace mavelo::platform {

int run_webkitgtk_window(const AppContext& context, const CommandRegistry& commands,
                         WorkerPool& workers, const WindowOptions& options);

}  // namespace mavelo::platform
