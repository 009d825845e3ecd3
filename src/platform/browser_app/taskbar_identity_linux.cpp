// Linux: the desktop entry's name and the window class already tie the window to its
// launcher; there is no id to set.
#include "taskbar_identity.h"

namespace mavelo::platform::browser_app {

std::vector<std::uintptr_t> top_level_windows(std::uint32_t /*process_id*/) {
  return {};
}

int mark_browser_windows(std::uint32_t /*process_id*/, const std::string& /*display_name*/) {
  return 0;
}

std::string mark_start_menu_shortcut(const std::filesystem::path& /*shortcut*/) {
  return {};
}

std::string shortcut_app_id(const std::filesystem::path& /*shortcut*/) {
  return {};
}

std::filesystem::path start_menu_shortcut(const std::string& /*product_name*/) {
  return {};
}

}  // namespace mavelo::platform::browser_app
