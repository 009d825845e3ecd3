#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "open_external.h"

namespace mavelo::platform {
namespace {

namespace fs = std::filesystem;

// The argument reaches the program as one word, untouched by any shell.
TEST(StartDetached, PassesTheArgumentVectorAsIs) {
  const fs::path out = fs::temp_directory_path() / ("mavelo-spawn-" + std::to_string(::getpid()));
  fs::remove(out);
  const std::string tricky = "https://wa.me/1?text=a b;$(touch /tmp/x)&c|'\"";
  // The test itself uses sh only as a program that copies its first argument to a file.
  const auto ec = start_detached({"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", tricky, out});
  ASSERT_FALSE(ec) << ec.message();
  std::string written;
  for (int i = 0; i < 200 && written.size() < tricky.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(written, tricky);
  fs::remove(out);
}

TEST(StartDetached, AMissingProgramIsReported) {
  const auto ec = start_detached({"mavelo-no-such-opener", "x"});
  ASSERT_TRUE(ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(start_detached({}));
}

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
    if (c.fails) EXPECT_NE(ec.message().find(c.reason_part), std::string::npos) << ec.message();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.argv.back();
  }
}

}  // namespace
}  // namespace mavelo::platform
