// Making arbitrary bytes into valid UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace mavelo {

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);

}  // namespace mavelo
