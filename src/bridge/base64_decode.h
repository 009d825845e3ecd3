// Lenient decoding of the base64 text the page sends with a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mavelo::bridge {

// Standard alphabet. ASCII white space anywhere is skipped; decoding stops at the
// first "=" (whatever follows it is ignored). Any other character outside the alphabet
// makes the whole text invalid: the answer is then empty (std::nullopt).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace mavelo::bridge
