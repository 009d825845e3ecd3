// Which of the browser's targets may live beside the application's own page. The window
// is an application window, not a browser: developer tools and any other tab or window
// (a new window, a new tab, a private window) are closed the moment the browser reports
// them, before anyone can type into them.
#pragma once

#include <string_view>

namespace mavelo::platform::browser_app {

struct TargetFacts {
  std::string_view id;
  std::string_view type;  // "page", "other", "browser_ui", "service_worker", ...
  std::string_view url;
};

enum class TargetFate {
  Keep,   // the application's page, the browser's own interface parts, workers, frames
  Adopt,  // the window the browser opened on the waiting page: it becomes the application's
  Close,
};

// `own_page` is the application's page target, empty until the host has taken it;
// `start_url` is the waiting page the browser was started on.
[[nodiscard]] TargetFate target_fate(const TargetFacts& target, std::string_view own_page,
                                     std::string_view start_url);

}  // namespace mavelo::platform::browser_app
