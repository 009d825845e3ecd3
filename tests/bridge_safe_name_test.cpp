/*
 * Checks safe_name. It replaces separators, control and non-ASCII characters with "_" and trims
 * outer spaces and dots. It returns the given fallback when nothing usable is left.
 */
#include <gtest/gtest.h>

#include "safe_name.h"

namespace mavelo::bridge {
namespace {

TEST(SafeName, FileNamesAsTheyComeFromThePage) {
  struct Case {
    const char* proposed;
    const char* expected;
  };
  // Each non-ASCII character, whatever its byte length, becomes one "_". If a ".." still remains
  // inside after trimming, as in a..pdf, the whole name falls back.
  const Case cases[] = {
      {"Fiche-Acte_2025.pdf", "Fiche-Acte_2025.pdf"},
      {"Liste des doléances.pdf", "Liste des dol_ances.pdf"},  // one "_" per letter, not per byte
      {"rapport/2025.pdf", "rapport_2025.pdf"},
      {"..\\..\\Windows\\win.ini", "document-mavelo.pdf"},
      {"C:\\temp\\a.pdf", "C__temp_a.pdf"},
      {"  .cache.pdf. ", "cache.pdf"},
      {"...x...", "x"},
      {"tab\there\nnew", "tab_here_new"},
      {"", "document-mavelo.pdf"},
      {"   ", "document-mavelo.pdf"},
      {"....", "document-mavelo.pdf"},
      {"a..pdf", "document-mavelo.pdf"},
      {"../../etc/passwd", "document-mavelo.pdf"},
      {"é", "_"},
      {"Fête à l'École.pdf", "F_te _ l__cole.pdf"},
      {"photo\xF0\x9F\x93\xB7.pdf", "photo_.pdf"},  // a four-byte character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_name(c.proposed, "document-mavelo.pdf"), c.expected) << '"' << c.proposed << '"';
  }
}

TEST(SafeName, FolderNameKeepsItsSpacesAndUsesItsOwnFallback) {
  EXPECT_EQ(safe_name("MAVELO Civora Pro", "MAVELO"), "MAVELO Civora Pro");
  EXPECT_EQ(safe_name("..", "MAVELO"), "MAVELO");
  // A lone separator becomes "_", so it is not replaced by the fallback the way ".." is.
  EXPECT_EQ(safe_name("/", "MAVELO"), "_");
}

}  // namespace
}  // namespace mavelo::bridge
