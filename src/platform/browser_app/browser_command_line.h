// The command line of the browser that shows the main window: a private profile, the
// start page as an application window, none of the browser's own background services,
// and the debugging protocol over inherited pipes only (never a port).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mavelo::platform::browser_app {

struct BrowserLaunch {
  std::filesystem::path profile_dir;
  std::string start_url;
  int width = 0;
  int height = 0;
  // X11 window class, so the desktop entry (and its icon) matches the window; empty
  // where the platform has no such thing.
  std::string window_class;
  // Arguments the platform needs besides these (the pipe handles on Windows).
  std::vector<std::string> extra;
};

// Arguments after the program's name.
[[nodiscard]] std::vector<std::string> browser_arguments(const BrowserLaunch& launch);

}  // namespace mavelo::platform::browser_app
