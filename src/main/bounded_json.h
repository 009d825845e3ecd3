// Parsing JSON that comes from outside (the page's calls and the browser's messages to the
// window, the sharing server's request bodies, what the owner's page publishes, the state
// files) with a bound on its nesting, so that no later copy or serialisation,
// which recurse once per level, can run out of stack.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace mavelo {

// Deepest nesting (objects and arrays inside one another) accepted in a request body and
// in a call from the page.
inline constexpr std::size_t kMaxBodyDepth = 64;
// Deepest nesting accepted in a published snapshot and in the state files: they hold
// records that came in through request bodies, a few levels further down.
inline constexpr std::size_t kMaxDocumentDepth = 2 * kMaxBodyDepth;

// True when no object or array in `text` lies deeper than `max_depth` levels. A byte
// scan that skips strings; for valid JSON it gives the parser's own nesting.
[[nodiscard]] bool nesting_within(std::string_view text, std::size_t max_depth);

// The parsed value, or a discarded value when `text` is not JSON or is nested deeper
// than `max_depth`.
[[nodiscard]] nlohmann::json parse_bounded(std::string_view text, std::size_t max_depth);

}  // namespace mavelo
