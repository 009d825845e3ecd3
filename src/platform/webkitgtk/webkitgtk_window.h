// The main window as a WebKitGTK web view in a GTK window. It lives in a module loaded
// only when this window is chosen, so that a start of the browser window does not pay
// for loading WebKitGTK and GTK.
#pragma once

#include "main_window.h"
#include "single_instance.h"

namespace mavelo::platform {

// `instance` is the data folder's lock, held by the caller for the whole run. Throws
// std::runtime_error with a French text when the module cannot be loaded.
int run_webkitgtk_window(const AppContext& context, const CommandRegistry& commands,
                         WorkerPool& workers, const WindowOptions& options,
                         browser_app::SingleInstance& instance);

// The module's one entry point, by name and type.
using WebkitgtkWindowEntry = int(const AppContext&, const CommandRegistry&, WorkerPool&,
                                 const WindowOptions&, browser_app::SingleInstance&);
inline constexpr const char* kWebkitgtkWindowEntry = "mavelo_webkitgtk_window";

}  // namespace mavelo::platform
