// The one way the host writes JSON as text: compact, and never failing on text that is
// not valid UTF-8 (each invalid sequence becomes U+FFFD).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace mavelo {

[[nodiscard]] std::string json_text(const nlohmann::json& value);

}  // namespace mavelo
