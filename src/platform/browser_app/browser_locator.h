// Finding the installed browser that shows the main window, per platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mavelo::platform::browser_app {

// The browser's program; nullopt when none is installed.
[[nodiscard]] std::optional<std::filesystem::path> find_browser();

// Tells the user which browser to install (a message box where the platform has them).
void report_missing_browser();

// Says why the window cannot be shown: on the error stream, and in a dialog where the
// platform has one and `dialog` is true.
void report_browser_failure(const std::string& text, bool dialog);

// Whether the browser window gets an X11 window class (the desktop entry's, for its icon).
[[nodiscard]] bool platform_uses_window_class();

// Arguments this platform's browser needs besides the common ones.
[[nodiscard]] std::vector<std::string> platform_arguments();

}  // namespace mavelo::platform::browser_app
