// The opener's exit status on POSIX systems, where xdg-open reports through it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "open_external.h"

namespace mavelo::platform {
namespace {

// An opener's exit status is a result: xdg-open's "no program for this file" (3) and
// any other failure come back as errors with a French reason; success and an opener
// that keeps running (it waits for the program it opened) count as handed over.
TEST(StartAndCheck, TheOpenersExitStatusIsAResult) {
  using std::chrono::milliseconds;
  struct Case {
    std::vector<std::string> argv;
    bool fails;
    std::string reason_part;
  };
  const std::vector<Case> cases = {
      {{"true"}, false, ""},
      {{"sh", "-c", "exit 3"}, true, "aucun programme"},
      {{"sh", "-c", "exit 2"}, true, "introuvable"},
      {{"sh", "-c", "exit 9"}, true, "code 9"},
      {{"sh", "-c", "kill -9 $$"}, true, "interrompu"},
      {{"sleep", "5"}, false, ""},
      {{"mavelo-no-such-opener"}, true, ""},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const auto ec = start_and_check(c.argv, milliseconds(300));
    EXPECT_EQ(static_cast<bool>(ec), c.fails) << c.argv.back() << ": " << ec.message();
    if (c.fails) {
      EXPECT_NE(ec.message().find(c.reason_part), std::string::npos) << ec.message();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.argv.back();
  }
}

}  // namespace
}  // namespace mavelo::platform
