#include "sign_in_throttle.h"

#include <algorithm>

namespace mavelo::lan {

std::int64_t SignInThrottle::wait_ms(const std::string& identifiant, std::int64_t now) const {
  const auto it = entries_.find(identifiant);
  if (it == entries_.end() || it->second.blocked_until <= now) return 0;
  return it->second.blocked_until - now;
}

void SignInThrottle::record_failure(const std::string& identifiant, std::int64_t now) {
  if (entries_.size() >= kTrackedIdentifiers && !entries_.contains(identifiant)) {
    const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
      return a.second.last_failure < b.second.last_failure;
    });
    entries_.erase(oldest);
  }
  Entry& entry = entries_[identifiant];
  entry.failures += 1;
  entry.last_failure = now;
  const int beyond = entry.failures - kFreeSignInFailures + 1;
  if (beyond > 0) {
    std::int64_t delay = kFirstSignInDelayMs;
    for (int i = 1; i < beyond && delay < kLongestSignInDelayMs; ++i) delay *= 2;
    entry.blocked_until = now + std::min(delay, kLongestSignInDelayMs);
  }
}

void SignInThrottle::record_success(const std::string& identifiant) {
  entries_.erase(identifiant);
}

std::string throttle_message(std::int64_t wait_ms) {
  const std::int64_t seconds = (wait_ms + 999) / 1000;
  return "Trop de tentatives de connexion échouées. Réessayez dans " + std::to_string(seconds) +
         " secondes.";
}

}  // namespace mavelo::lan
