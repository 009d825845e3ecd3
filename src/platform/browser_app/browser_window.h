// The main window shown by an installed Chromium-family browser (Edge on Windows), which
// the host drives over the browser's private debugging pipe: the host answers the page's
// requests from the embedded asset table and its command calls through a binding.
#pragma once

#include "main_window.h"

namespace mavelo::platform::browser_app {

int run_browser_window(const AppContext& context, const CommandRegistry& commands,
                       WorkerPool& workers, const WindowOptions& options);

}  // namespace mavelo::platform::browser_app
