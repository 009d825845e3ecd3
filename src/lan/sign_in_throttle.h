// Back-off after repeated failures for one key (an identifier, an identifier and a client
// address, a client address), so that a six-digit PIN or invitation code cannot be guessed
// from the local network. A team signing in normally never meets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "lan_limits.h"

namespace mavelo::lan {

class SignInThrottle {
 public:
  // `forget_after_ms`: a key without failure for that long starts over (0: only a success
  // clears it).
  explicit SignInThrottle(int free_failures = kFreeSignInFailures,
                          std::int64_t longest_delay_ms = kLongestSignInDelayMs.count(),
                          std::int64_t forget_after_ms = 0)
      : free_failures_(free_failures),
        longest_delay_ms_(longest_delay_ms),
        forget_after_ms_(forget_after_ms) {}

  // Milliseconds the key must still wait; 0 when an attempt may go ahead.
  [[nodiscard]] std::int64_t wait_ms(const std::string& key, std::int64_t now) const;
  void record_failure(const std::string& key, std::int64_t now);
  void record_success(const std::string& key);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t blocked_until = 0;
    std::int64_t last_failure = 0;
  };
  int free_failures_;
  std::int64_t longest_delay_ms_;
  std::int64_t forget_after_ms_;
  std::unordered_map<std::string, Entry> entries_;
};

// "Trop de tentatives de connexion échouées. Réessayez dans N secondes."
[[nodiscard]] std::string throttle_message(std::int64_t wait_ms);

}  // namespace mavelo::lan
