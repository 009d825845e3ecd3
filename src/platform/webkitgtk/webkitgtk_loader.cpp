// Loads the WebKitGTK window's module: beside the program in a build tree, in the
// package's private library folder once installed. Loaded once and never unloaded
// (GTK cannot be taken out of a process).
#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "utf8_text.h"
#include "webkitgtk_window.h"

namespace mavelo::platform {

namespace {

std::filesystem::path program_folder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

WebkitgtkWindowEntry* load_entry() {
  const auto folder = program_folder();
  std::string failure = "module introuvable";
  for (const auto& candidate : {folder / MAVELO_WEBKITGTK_MODULE,
                                folder / ".." / MAVELO_MODULE_DIR / MAVELO_WEBKITGTK_MODULE}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(candidate, ec)) continue;
    // The module's references to the host bind to this program's own copies.
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      // Nothing else in the process loads modules.
      const char* error = dlerror();  // NOLINT(concurrency-mt-unsafe)
      failure = error != nullptr ? error : utf8_from_path(candidate);
      break;
    }
    if (void* entry = dlsym(module, kWebkitgtkWindowEntry)) {
      return reinterpret_cast<WebkitgtkWindowEntry*>(entry);  // NOLINT: the module's own type
    }
    failure = "point d'entrée absent de " + utf8_from_path(candidate);
    break;
  }
  throw std::runtime_error("la fenêtre WebKitGTK ne peut pas être chargée (" + failure + ")");
}

}  // namespace

int run_webkitgtk_window(const AppContext& context, const CommandRegistry& commands,
                         WorkerPool& workers, const WindowOptions& options,
                         browser_app::SingleInstance& instance) {
  return load_entry()(context, commands, workers, options, instance);
}

}  // namespace mavelo::platform
