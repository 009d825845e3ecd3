// The window's own origin and how the host answers the page's paused requests from the
// embedded asset table, as the debugging protocol's Fetch domain expects.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app_context.h"

namespace mavelo::platform::browser_app {

// "https://<host>.localhost": a secure origin that is never a real site and never
// changes from run to run, so the profile's storage stays with it.
[[nodiscard]] std::string window_origin(const AppContext& context);

// Base64 of bytes, as the protocol carries response bodies.
[[nodiscard]] std::string base64_encode(std::string_view bytes);

struct ProtocolCall {
  std::string method;
  nlohmann::json params;
};

// The answer to `Fetch.requestPaused`: the asset with the same headers as every other
// window gets (Content-Type, no-store, and the security policy on HTML), a not-found
// failure when the table cannot serve it, and a refusal for any document of another
// origin (the window only ever shows the embedded UI).
[[nodiscard]] ProtocolCall answer_paused_request(const AppContext& context,
                                                 const nlohmann::json& params);

}  // namespace mavelo::platform::browser_app
