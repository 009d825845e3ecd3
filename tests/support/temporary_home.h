// A throw-away user profile for one test: the variables the platform reads to place the
// user's Documents and application data point into a fresh folder, and are restored after.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mavelo::testing {

class TemporaryHome {
 public:
  TemporaryHome();
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;
  TemporaryHome(TemporaryHome&&) = delete;
  TemporaryHome& operator=(TemporaryHome&&) = delete;
  ~TemporaryHome();

  [[nodiscard]] const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace mavelo::testing
