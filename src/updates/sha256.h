// A SHA-256 digest computed piece by piece, through the system's cryptography
// (OpenSSL on Linux, CNG on Windows).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace mavelo::updates {

class Sha256 {
 public:
  // Throws std::runtime_error when the system offers no SHA-256.
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();

  void update(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal characters; the object is spent afterwards.
  [[nodiscard]] std::string finish_hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace mavelo::updates
