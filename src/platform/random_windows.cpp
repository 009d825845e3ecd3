// Windows: the system's preferred random generator through CNG.
#include <windows.h>
// Needs the types of windows.h.
#include <bcrypt.h>

#include <algorithm>
#include <system_error>

#include "random.h"

namespace mavelo::platform {

void fill_random(std::span<std::byte> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, 1U << 30U));
    const NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data() + done),
                                              chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      throw std::system_error(static_cast<int>(status), std::system_category(), "BCryptGenRandom");
    }
    done += chunk;
  }
}

}  // namespace mavelo::platform
