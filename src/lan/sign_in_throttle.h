// Back-off after repeated failures for one key (an identifier, an identifier and a client
// address, a client address), so that a six-digit PIN or invitation code cannot be guessed
// from the local network. A team signing in normally never meets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace mavelo::lan {

// Failures in a row after which further sign-in attempts from one address are held back.
inline constexpr int kFreeSignInFailures = 5;
// Hold-back after the last allowed failure; doubles with each further failure.
inline constexpr std::int64_t kFirstSignInDelayMs = 30'000;
inline constexpr std::int64_t kLongestSignInDelayMs = std::int64_t{15} * 60'000;
// The limit on one identifier from every address together: it allows more failures and
// holds back for less, so that someone failing on purpose elsewhere cannot keep the
// collaborator out for long, yet guessing from many addresses stays slow.
inline constexpr int kFreeIdentifierFailures = 20;
inline constexpr std::int64_t kLongestIdentifierDelayMs = std::int64_t{5} * 60'000;
// Wrong invitation codes from one address.
inline constexpr int kFreeInvitationFailures = 5;
// Keys tracked at once; the oldest entry is forgotten beyond that.
inline constexpr std::size_t kTrackedIdentifiers = 4096;

class SignInThrottle {
 public:
  // `forget_after_ms`: a key without failure for that long starts over (0: only a success
  // clears it).
  explicit SignInThrottle(int free_failures = kFreeSignInFailures,
                          std::int64_t longest_delay_ms = kLongestSignInDelayMs,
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
