/*
 * Builds JavaScript source from host values, passing each value through json_text so that it lands
 * in the script as a quoted, escaped literal whatever bytes it holds.
 */
#include "page_host_script.h"

#include <string_view>

#include "identity.h"
#include "json_text.h"

namespace mavelo {

std::string host_object_definition(const std::vector<std::string>& extra_update_keys) {
  std::string properties =
      "kind: 'desktop', invoke, plateforme: " + json_text(Json(identity::kPlatform));
  // The key list appears only when a test host supplies keys, so an ordinary build's object has no
  // such property.
  if (!extra_update_keys.empty()) {
    properties +=
        ", clesMiseAJourSupplementaires: Object.freeze(" + json_text(Json(extra_update_keys)) + ")";
  }
  // Frozen, non-writable and non-configurable, so page scripts can neither replace the object nor
  // change its fields.
  return "Object.defineProperty(window, '__MAVELO_HOST__', {\n"
         "    value: Object.freeze({ " +
         properties +
         " }),\n"
         "    enumerable: false, configurable: false, writable: false,\n"
         "  });";
}

std::string with_host_object(std::string script,
                             const std::vector<std::string>& extra_update_keys) {
  constexpr std::string_view kMarker = "/*HOST_OBJECT*/";
  const auto at = script.find(kMarker);
  // Only the first marker is replaced; a script without one comes back unchanged.
  if (at != std::string::npos) {
    script.replace(at, kMarker.size(), host_object_definition(extra_update_keys));
  }
  return script;
}

std::string event_expression(const std::string& name, const Json& detail) {
  return "window.dispatchEvent(new CustomEvent(" + json_text(name) +
         ", { detail: " + json_text(detail) + " }))";
}

}  // namespace mavelo
