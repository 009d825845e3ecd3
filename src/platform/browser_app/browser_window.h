// The main window shown by an installed Chromium-family browser (Edge on Windows), which
// the host drives over the browser's private debugging pipe: the host answers the page's
// requests from the embedded asset table and its command calls through a binding.
#pragma once

#include "main_window.h"
#include "single_instance.h"

namespace mavelo::platform::browser_app {

// `instance` is the data folder's lock, held by the caller for the whole run.
int run_browser_window(const AppContext& context, const CommandRegistry& commands,
                       WorkerPool& workers, const WindowOptions& options, SingleInstance& instance);

}  // namespace mavelo::platform::browser_app
