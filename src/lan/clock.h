// Time as the sharing server sees it: milliseconds since 1970, injectable for tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace mavelo::lan {

using Clock = std::function<std::int64_t()>;

[[nodiscard]] inline std::int64_t system_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace mavelo::lan
