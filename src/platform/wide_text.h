// UTF-8 and the UTF-16 of Windows' wide functions (Windows only).
#pragma once

#include <string>
#include <string_view>

namespace mavelo::platform {

// Invalid sequences become U+FFFD in both directions.
[[nodiscard]] std::wstring wide_from_utf8(std::string_view text);
[[nodiscard]] std::string utf8_from_wide(std::wstring_view text);

}  // namespace mavelo::platform
