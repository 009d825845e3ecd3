// The platform's file writes: whole or nothing, never over an existing file when asked
// for a new one, and the temporaries a crash left behind tidied by the next write.
#include "files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/temporary_home.h"
#include "temporary_files.h"

namespace mavelo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Binary mode keeps the bytes exact; a missing file gives an empty string.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& file, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed by the end of the statement, before the
  // caller reads the file or sets its time.
  std::ofstream(file, std::ios::binary) << text;
}

// A set makes the comparisons ignore directory order; checking the names proves that no temporary
// was left behind.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(WriteNewFile, WritesOnceAndNeverOverAnExistingFile) {
  const testing::TemporaryHome home;
  const fs::path file = home.path() / "lot.json";
  // A false return means success; a file that already exists gives file_exists and keeps its
  // content.
  ASSERT_FALSE(write_new_file(file, "premier"));
  EXPECT_EQ(read(file), "premier");
  EXPECT_EQ(write_new_file(file, "second"), std::errc::file_exists);
  EXPECT_EQ(read(file), "premier");
}

TEST(ReplaceFileAtomically, ReplacesWholeAndCreatesTheFolder) {
  const testing::TemporaryHome home;
  const fs::path file = home.path() / "etat" / "wifi_state.json";
  // The longer first content shows the replacement is whole: writing "neuf" in place would have
  // left the tail of the old text. The missing "etat" folder is created.
  ASSERT_FALSE(replace_file_atomically(file, "ancien contenu, plus long"));
  ASSERT_FALSE(replace_file_atomically(file, "neuf"));
  EXPECT_EQ(read(file), "neuf");
  EXPECT_EQ(names_in(file.parent_path()), std::set<std::string>{"wifi_state.json"});
}

// The folder's place is taken by a file: nothing can be written there, even by an
// administrator, and nothing is left half-done.
TEST(ReplaceFileAtomically, AFolderThatCannotBeWrittenIsAnErrorThatChangesNothing) {
  const testing::TemporaryHome home;
  const fs::path blocker = home.path() / "bloque";
  put(blocker, "je suis un fichier");
  // The parent is a regular file, so both writes fail with an error and the file itself is
  // untouched.
  EXPECT_TRUE(replace_file_atomically(blocker / "wifi_state.json", "x"));
  EXPECT_TRUE(write_new_file(blocker / "lot.json", "x"));
  EXPECT_EQ(read(blocker), "je suis un fichier");
  // The target is a folder: the rename fails and the temporary goes.
  const fs::path folder = home.path() / "dossier";
  // A directory under the target's name makes the final rename fail after the temporary was
  // written.
  fs::create_directories(folder / "wifi_state.json");
  EXPECT_TRUE(replace_file_atomically(folder / "wifi_state.json", "x"));
  EXPECT_EQ(names_in(folder), std::set<std::string>{"wifi_state.json"});
}

// The stale names put a dot, a file name and eight hex digits around .tmp and are aged an hour;
// they are removed even though they belong to other targets in the folder.
TEST(ReplaceFileAtomically, RemovesTheTemporariesAnEarlierRunLeft) {
  const testing::TemporaryHome home;
  const fs::path folder = home.path() / "Documents";
  fs::create_directories(folder);
  const auto old = fs::file_time_type::clock::now() - 1h;
  for (const char* stale : {".bilan.pdf.1a2b3c4d.tmp", ".wifi_state.json.00000007.tmp"}) {
    put(folder / stale, "reste");
    fs::last_write_time(folder / stale, old);
  }
  // Not of the pattern, or written by this run: kept.
  for (const char* kept : {"bilan.pdf.tmp", ".bilan.pdf.tmp", ".bilan.pdf.12g.tmp", "..1.tmp",
                           "notes.1a2b3c4d.tmp", ".notes.cafe.tmp"}) {
    put(folder / kept, "garde");
    fs::last_write_time(folder / kept, old);
  }
  // No time is set, so this one is recent and kept even though it matches the shape: it may belong
  // to a write still in progress.
  put(folder / ".wifi_pending.json.00000009.tmp", "en cours");

  ASSERT_FALSE(replace_file_atomically(folder / "wifi_state.json", "{}"));
  EXPECT_EQ(names_in(folder),
            (std::set<std::string>{"bilan.pdf.tmp", ".bilan.pdf.tmp", ".bilan.pdf.12g.tmp",
                                   "..1.tmp", "notes.1a2b3c4d.tmp", ".notes.cafe.tmp",
                                   ".wifi_pending.json.00000009.tmp", "wifi_state.json"}));
}

TEST(TemporaryFiles, TheirNamesFollowThePatternTheTidyingLooksFor) {
  // The non-ASCII name with a space checks that the temporary name is built from any file name.
  const fs::path target = fs::path("dossier") / fs::path(u8"Fiche Zoë.pdf");
  const fs::path first = temporary_sibling(target);
  const fs::path second = temporary_sibling(target);
  // Two calls for the same target give different names, and both stay in the target's folder,
  // where the final rename happens.
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), target.parent_path());
  EXPECT_TRUE(is_temporary_name(first.filename()));
  EXPECT_TRUE(is_temporary_name(second.filename()));
}

TEST(RenameDurably, MovesAFinishedFileOverAnother) {
  const testing::TemporaryHome home;
  const fs::path partial = home.path() / "installeur.exe.3.part";
  const fs::path file = home.path() / "installeur.exe";
  put(partial, "nouveau");
  put(file, "ancien");
  // The finished file replaces the existing one, and the source name is gone afterwards.
  ASSERT_FALSE(rename_durably(partial, file));
  EXPECT_EQ(read(file), "nouveau");
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(rename_durably(partial, file));  // gone: an error, the file stays
  EXPECT_EQ(read(file), "nouveau");
}

}  // namespace
}  // namespace mavelo::platform
