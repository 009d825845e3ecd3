// One taskbar identity for the program: the Start-menu shortcut and the browser's window
// carry the same application id, so a pinned shortcut and the running window are one
// taskbar button, and pinning the window starts the program, not a bare browser.
// Only Windows has such ids; elsewhere these do nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mavelo::platform::browser_app {

// The application id both carry: held here only.
inline constexpr const char* kAppUserModelId = "Mavelo.CivoraPro";

// The visible top-level windows of process `process_id` (the browser's own windows).
[[nodiscard]] std::vector<std::uintptr_t> top_level_windows(std::uint32_t process_id);

// Gives the windows of the browser `process_id` this program's identity. Returns how many
// were marked (none before the browser has shown its window).
int mark_browser_windows(std::uint32_t process_id, const std::string& display_name);

// Gives the program's Start-menu shortcut its identity (the installer asks for it once the
// shortcut is made). Returns an error text, empty on success or where there is nothing to do.
[[nodiscard]] std::string mark_start_menu_shortcut(const std::filesystem::path& shortcut);

// The application id `shortcut` carries; empty when none (or where there are no ids).
[[nodiscard]] std::string shortcut_app_id(const std::filesystem::path& shortcut);

// The Start-menu shortcut the installer makes for `product_name`; empty where there is none.
[[nodiscard]] std::filesystem::path start_menu_shortcut(const std::string& product_name);

}  // namespace mavelo::platform::browser_app
