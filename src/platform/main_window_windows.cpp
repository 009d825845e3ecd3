// Windows: the UI is shown by the installed Edge (or Chrome), driven over its private
// debugging pipe.
#include "browser_app/browser_window.h"
#include "browser_app/single_instance.h"
#include "files.h"
#include "main_window.h"
#include "paths.h"

namespace mavelo::platform {

int run_main_window(const AppContext& context, const CommandRegistry& commands, WorkerPool& workers,
                    const WindowOptions& options) {
  const auto data = app_data_dir();
  static_cast<void>(make_private_folder(data));  // the lock below says why it cannot be used
  auto instance = browser_app::SingleInstance::acquire(data);
  if (!instance) return 0;  // the running window comes forward instead
  return browser_app::run_browser_window(context, commands, workers, options, *instance);
}

}  // namespace mavelo::platform
