#include "profile_preferences.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "bounded_json.h"
#include "files.h"
#include "json_text.h"

namespace mavelo::platform::browser_app {

namespace {

using Json = nlohmann::json;

// A profile's preferences are a few hundred kilobytes at most; anything larger is not one.
constexpr std::uintmax_t kMaxPreferencesBytes = std::uintmax_t{16} * 1024 * 1024;
constexpr std::size_t kMaxPreferencesDepth = 64;

// Keys that Chromium and Edge both read. The PIN fields must never bring a "save password"
// offer, and nothing may sign in, sync, translate, suggest addresses or cards, or keep the
// browser running in the background once the window has closed.
Json profile_settings() {
  return Json::parse(R"({
    "credentials_enable_service": false,
    "credentials_enable_autosignin": false,
    "profile": {"password_manager_enabled": false},
    "autofill": {"enabled": false, "profile_enabled": false, "credit_card_enabled": false},
    "payments": {"can_make_payment_enabled": false},
    "translate": {"enabled": false},
    "signin": {"allowed": false, "allowed_on_next_startup": false},
    "search": {"suggest_enabled": false},
    "browser": {"check_default_browser": false, "has_seen_welcome_page": true},
    "extensions": {"ui": {"developer_mode": false}}
  })");
}

Json local_state_settings() {
  return Json::parse(R"({
    "background_mode": {"enabled": false},
    "browser": {"has_seen_welcome_page": true}
  })");
}

std::string laid_over(std::string_view current, const Json& settings) {
  Json prefs = parse_bounded(current, kMaxPreferencesDepth);
  if (!prefs.is_object()) prefs = Json::object();
  prefs.merge_patch(settings);
  return json_text(prefs);
}

std::string read_small_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxPreferencesBytes) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void lay_over(const std::filesystem::path& path, const Json& settings) {
  const std::string current = read_small_file(path);
  const std::string updated = laid_over(current, settings);
  if (updated != current) static_cast<void>(replace_file_atomically(path, updated));
}

}  // namespace

std::string window_preferences(std::string_view current) {
  return laid_over(current, profile_settings());
}

std::string window_local_state(std::string_view current) {
  return laid_over(current, local_state_settings());
}

void seed_profile(const std::filesystem::path& profile) {
  lay_over(profile / "Default" / "Preferences", profile_settings());
  lay_over(profile / "Local State", local_state_settings());
}

}  // namespace mavelo::platform::browser_app
