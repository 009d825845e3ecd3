#include "host_start.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "app_context.h"
#include "command_registry.h"
#include "commands.h"
#include "identity.h"
#include "main_window.h"
#include "sharing_state.h"
#include "taskbar_identity.h"
#include "thread_stack.h"
#include "worker_pool.h"

namespace mavelo {

namespace {

constexpr std::size_t kContextStack = std::size_t{8} * 1024 * 1024;
constexpr std::string_view kStartFailure = "Erreur au démarrage de l'application MAVELO";

bool has_argument(int argc, char** argv, std::string_view wanted) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == wanted) return true;  // NOLINT: argv access
  }
  return false;
}

// The browser window is chosen with "--fenetre=navigateur" or MAVELO_FENETRE=navigateur.
bool wants_browser_window(int argc, char** argv) {
  const char* chosen = std::getenv("MAVELO_FENETRE");  // NOLINT(concurrency-mt-unsafe): at start
  return has_argument(argc, argv, "--fenetre=navigateur") ||
         (chosen != nullptr && std::string_view(chosen) == "navigateur");
}

}  // namespace

int run_host(int argc, char** argv, const HostSeams& seams) {
  // A command-line check that opens nothing: the installer's test and support use it.
  if (has_argument(argc, argv, "--version")) {
    std::cout << identity::kProductName << ' ' << identity::kVersion << '\n' << std::flush;
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  // The installer's last step: its Start-menu shortcut takes the window's taskbar identity.
  if (has_argument(argc, argv, "--marquer-raccourci")) {
    const std::string error = platform::browser_app::mark_start_menu_shortcut(
        platform::browser_app::start_menu_shortcut(identity::kProductName));
    if (!error.empty()) std::cerr << error << '\n';
    return error.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  try {
    // 1. Sharing state and its running flag, alive for the whole process.
    auto sharing = std::make_shared<lan::SharedHostState>();

    // 2. Commands reachable from the page. Closing the window stops what they started.
    auto events = std::make_shared<PageEvents>();
    std::stop_source closing;
    updates::UpdateEnvironment update_environment = seams.update_environment(events);
    update_environment.stop = closing.get_token();
    if (update_environment.download_dir) {
      updates::remove_stale_downloads(update_environment.download_dir(), update_environment.kind,
                                      identity::kVersion);
    }
    CommandRegistry commands;
    register_commands(commands, sharing, std::move(update_environment));

    // 3. Application context, built on a thread with a large stack.
    std::optional<AppContext> context;
    platform::run_on_thread_with_stack(kContextStack,
                                       [&context] { context = build_app_context(); });

    // 4. The window and its event loop.
    WorkerPool workers(2);
    platform::WindowOptions options;
    options.automation = has_argument(argc, argv, "--automation");
    options.browser_window = wants_browser_window(argc, argv);
    options.events = events.get();
    options.extra_update_keys = seams.extra_update_keys;
    const int code = platform::run_main_window(*context, commands, workers, options);

    // The window is gone: abandon transfers (their partial files are deleted), drop
    // queued commands and wait only for running ones to notice.
    closing.request_stop();
    workers.shut_down();
    return code;
  } catch (const std::exception& e) {
    std::cerr << kStartFailure << ": " << e.what() << '\n';
  } catch (...) {
    std::cerr << kStartFailure << '\n';
  }
  return EXIT_FAILURE;
}

}  // namespace mavelo
