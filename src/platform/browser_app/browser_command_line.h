// The command line of the browser that shows the main window: a private profile, the
// start page as an application window, none of the browser's own background services,
// and the debugging protocol over inherited pipes only (never a port).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mavelo::platform::browser_app {

struct BrowserLaunch {
  std::filesystem::path profile_dir;
  std::string start_url;
  int width = 0;
  int height = 0;
  // The host name of the application's origin: served by the host alone, it must never
  // reach a name server or a local port when the host is not serving it (another window).
  std::string private_host;
  // X11 window class, so the desktop entry (and its icon) matches the window; empty
  // where the platform has no such thing.
  std::string window_class;
  // Arguments the platform needs besides these (the pipe handles on Windows).
  std::vector<std::string> extra;
};

// A local file's URL from its path written with "/" separators ("C:/Users/…" on Windows),
// each byte outside the unreserved set percent-encoded.
[[nodiscard]] std::string file_url(std::string_view generic_path);

// The small local page the window opens on: an application window needs a real page to
// start with, and the host's own origin is only served once the host has taken the page.
[[nodiscard]] std::string waiting_page(const std::string& title);

// "app.localhost" from "https://app.localhost".
[[nodiscard]] std::string origin_host(std::string_view origin);

// Arguments after the program's name.
[[nodiscard]] std::vector<std::string> browser_arguments(const BrowserLaunch& launch);

}  // namespace mavelo::platform::browser_app
