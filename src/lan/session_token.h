// Session tokens: 64 lower-case hexadecimal characters from 256 bits of the
// operating system's random source.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mavelo::lan {

using TokenSource = std::function<std::string()>;

[[nodiscard]] std::string new_session_token();

// Equality that takes the same time whatever the first differing byte (only the
// lengths may leak).
[[nodiscard]] bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace mavelo::lan
