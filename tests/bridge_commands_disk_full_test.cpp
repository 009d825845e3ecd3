// A disk that fills up half-way, made with a file size limit (a POSIX resource limit).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "support/bridge_fixture.h"
#include "support/temporary_home.h"

namespace mavelo::bridge {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TemporaryHome;
using Fixture = testing::BridgeFixture;

// The disk fills up half-way: the earlier version of the file must survive intact.
TEST(SaveLocalFile, AWriteCutShortKeepsThePreviousVersion) {
  const TemporaryHome home;
  Fixture f;
  ASSERT_TRUE(f.save("bilan.pdf", "YW5jaWVu").ok);  // "ancien"
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = f.save("bilan.pdf", "bm91dmVhdSBjb250ZW51IGJpZW4gcGx1cyBsb25n");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Écriture fichier impossible : File too large");
  const fs::path folder = home.path() / "Documents" / "MAVELO Civora Pro";
  EXPECT_EQ(read_file(folder / "bilan.pdf"), "ancien");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace mavelo::bridge
