// The browser profile's settings the window needs: an application window that offers no
// browser features. They are laid over the profile's own preferences at each start, so a
// profile made by an earlier version, or changed by hand, gets them too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mavelo::platform::browser_app {

// The profile's "Default/Preferences" text with the window's settings laid over it; the
// browser's own keys are kept. Text that is not a JSON object is replaced.
[[nodiscard]] std::string window_preferences(std::string_view current);

// The "Local State" text (settings of the whole browser, not of one profile), likewise.
[[nodiscard]] std::string window_local_state(std::string_view current);

// Writes both into `profile`, the browser's user data folder. Failures are not fatal: the
// browser then starts with its own defaults.
void seed_profile(const std::filesystem::path& profile);

}  // namespace mavelo::platform::browser_app
