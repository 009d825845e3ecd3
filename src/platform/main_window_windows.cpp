// Windows: the UI is shown by the installed Edge (or Chrome), driven over its private
// debugging pipe.
#include "browser_app/browser_window.h"
#include "main_window.h"

namespace mavelo::platform {

int run_main_window(const AppContext& context, const CommandRegistry& commands, WorkerPool& workers,
                    const WindowOptions& options) {
  return browser_app::run_browser_window(context, commands, workers, options);
}

}  // namespace mavelo::platform
