// The text of a system error, in UTF-8, for the French messages shown to the user.
#pragma once

#include <string>
#include <system_error>

namespace mavelo::platform {

// The system's own wording of `error` (in the system's language), as UTF-8.
[[nodiscard]] std::string error_text(const std::error_code& error);

}  // namespace mavelo::platform
