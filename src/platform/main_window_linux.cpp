// Linux: the WebKitGTK window, or the browser window when it was asked for. Either one
// holds the data folder's lock, so the two never run on the same data at once.
#include <filesystem>
#include <stdexcept>

#include "browser_app/browser_window.h"
#include "browser_app/single_instance.h"
#include "error_text.h"
#include "files.h"
#include "main_window.h"
#include "paths.h"
#include "webkitgtk/webkitgtk_window.h"

namespace mavelo::platform {

int run_main_window(const AppContext& context, const CommandRegistry& commands, WorkerPool& workers,
                    const WindowOptions& options) {
  const auto data = app_data_dir();
  if (const auto error = make_private_folder(data)) {
    throw std::runtime_error("dossier des données inaccessible : " + data.string() + " (" +
                             error_text(error) + ")");
  }
  auto instance = browser_app::SingleInstance::acquire(data);
  if (!instance) return 0;  // the running window comes forward instead
  if (options.browser_window) {
    return browser_app::run_browser_window(context, commands, workers, options, *instance);
  }
  return run_webkitgtk_window(context, commands, workers, options, *instance);
}

}  // namespace mavelo::platform
