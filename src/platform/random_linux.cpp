/*
 * Loops over getrandom because a call may return fewer bytes than asked, or be interrupted by a
 * signal, before the buffer is full.
 */
#include <sys/random.h>

#include <cerrno>
#include <system_error>

#include "random.h"

namespace mavelo::platform {

void fill_random(std::span<std::byte> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace mavelo::platform
