// Back-off after repeated failed sign-ins for one identifier, so that a six-digit
// PIN cannot be guessed from the local network. A team signing in normally never
// meets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace mavelo::lan {

// Failures in a row after which further attempts are held back.
inline constexpr int kFreeSignInFailures = 5;
// Hold-back after the last allowed failure; doubles with each further failure.
inline constexpr std::int64_t kFirstSignInDelayMs = 30'000;
inline constexpr std::int64_t kLongestSignInDelayMs = std::int64_t{15} * 60'000;
// Identifiers tracked at once; the oldest entry is forgotten beyond that.
inline constexpr std::size_t kTrackedIdentifiers = 4096;

class SignInThrottle {
 public:
  // Milliseconds the identifier must still wait; 0 when an attempt may go ahead.
  [[nodiscard]] std::int64_t wait_ms(const std::string& identifiant, std::int64_t now) const;
  void record_failure(const std::string& identifiant, std::int64_t now);
  void record_success(const std::string& identifiant);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t blocked_until = 0;
    std::int64_t last_failure = 0;
  };
  std::unordered_map<std::string, Entry> entries_;
};

// "Trop de tentatives de connexion échouées. Réessayez dans N secondes."
[[nodiscard]] std::string throttle_message(std::int64_t wait_ms);

}  // namespace mavelo::lan
