/*
 * Counts failures per key and turns them into a deadline: wait_ms reports the time left before it,
 * record_failure moves it, doubling from kFirstSignInDelayMs up to the longest delay, and
 * record_success drops the key.
 */
#include "sign_in_throttle.h"

#include <algorithm>

namespace mavelo::lan {

std::int64_t SignInThrottle::wait_ms(const std::string& key, std::int64_t now) const {
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.blocked_until <= now) return 0;
  return it->second.blocked_until - now;
}

void SignInThrottle::record_failure(const std::string& key, std::int64_t now) {
  // A new key at the tracking limit evicts the entry with the oldest last failure, so the map
  // stays bounded.
  if (entries_.size() >= kTrackedIdentifiers && !entries_.contains(key)) {
    const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
      return a.second.last_failure < b.second.last_failure;
    });
    entries_.erase(oldest);
  }
  Entry& entry = entries_[key];
  if (forget_after_ms_ > 0 && entry.failures > 0 && now - entry.last_failure > forget_after_ms_ &&
      entry.blocked_until <= now) {
    entry = Entry{};
  }
  entry.failures += 1;
  entry.last_failure = now;
  // With free_failures_ 3, the third failure gives beyond 1 and the first delay, and the fourth
  // doubles it.
  const int beyond = entry.failures - free_failures_ + 1;
  if (beyond > 0) {
    std::int64_t delay = kFirstSignInDelayMs.count();
    for (int i = 1; i < beyond && delay < longest_delay_ms_; ++i) delay *= 2;
    entry.blocked_until = now + std::min(delay, longest_delay_ms_);
  }
}

void SignInThrottle::record_success(const std::string& key) {
  entries_.erase(key);
}

std::string throttle_message(std::int64_t wait_ms) {
  // Rounds up: 1500 ms reads as 2 seconds.
  const std::int64_t seconds = (wait_ms + 999) / 1000;
  return "Trop de tentatives de connexion échouées. Réessayez dans " + std::to_string(seconds) +
         " secondes.";
}

}  // namespace mavelo::lan
