// The rule that turns a proposed file or folder name into one that is safe to use
// inside a known folder: no separators, no parent references, no exotic characters.
#pragma once

#include <string>
#include <string_view>

namespace mavelo::bridge {

// Keeps ASCII letters, digits, space, "_", "-" and "."; every other character (a UTF-8
// sequence counts as one) becomes "_". Trims white space, then dots, at both ends. An empty result,
// or one holding "..", gives `fallback` instead.
[[nodiscard]] std::string safe_name(std::string_view proposed, std::string_view fallback);

}  // namespace mavelo::bridge
