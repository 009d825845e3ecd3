// Finding the installed browser that shows the main window, per platform.
#pragma once

#include <filesystem>
#include <optional>

namespace mavelo::platform::browser_app {

// The browser's program; nullopt when none is installed.
[[nodiscard]] std::optional<std::filesystem::path> find_browser();

// Tells the user which browser to install (a message box where the platform has them).
void report_missing_browser();

// X11 window class given to the browser window where the platform has one; empty otherwise.
[[nodiscard]] bool platform_uses_window_class();

}  // namespace mavelo::platform::browser_app
