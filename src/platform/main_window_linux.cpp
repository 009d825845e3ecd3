// Linux: the WebKitGTK window, or the browser window when it was asked for.
#include "browser_app/browser_window.h"
#include "main_window.h"
#include "webkitgtk/webkitgtk_window.h"

namespace mavelo::platform {

int run_main_window(const AppContext& context, const CommandRegistry& commands, WorkerPool& workers,
                    const WindowOptions& options) {
  if (options.browser_window) {
    return browser_app::run_browser_window(context, commands, workers, options);
  }
  return run_webkitgtk_window(context, commands, workers, options);
}

}  // namespace mavelo::platform
