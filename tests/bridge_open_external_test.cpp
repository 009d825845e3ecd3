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
  const std::string tricky = "https://wa.me/1?text=a b;$(touch /tmp/x)&c|'\"\\\" ^%PATH% \\";
  // A small program that copies its first argument into the file named by its second.
  const auto ec = start_detached({MAVELO_ARGUMENT_COPIER, tricky, out.string()});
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

}  // namespace
}  // namespace mavelo::platform
