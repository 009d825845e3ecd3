// ISO 8601 UTC texts with milliseconds, as stamped into records and tombstones.
#pragma once

#include <cstdint>
#include <string>

namespace mavelo::lan {

// 1769846709042 -> "2026-01-31T08:05:09.042Z" (every field zero-padded).
[[nodiscard]] std::string iso_utc(std::int64_t ms_since_epoch);

}  // namespace mavelo::lan
