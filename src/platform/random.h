// The operating system's cryptographic random source.
#pragma once

#include <cstddef>
#include <span>

namespace mavelo::platform {

// Fills `out` with unpredictable bytes; throws std::system_error when the system
// source is unavailable (never falls back to a weaker generator).
void fill_random(std::span<std::byte> out);

}  // namespace mavelo::platform
