/*
 * Drives the bridge commands through the shared fixture against a temporary home folder. The
 * commands covered are saving a base64 file under Documents, opening it afterwards on request, and
 * filtering external links. The fixture's registry invokes commands as the page would. Its opener
 * only records the paths and links it receives and returns open_result, so no real program starts.
 * Each test checks both the answer and what is left on disk.
 */
#include "bridge_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "external_link.h"
#include "identity.h"
#include "paths.h"
#include "support/bridge_fixture.h"
#include "support/temporary_home.h"

namespace mavelo::bridge {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TemporaryHome;
using Fixture = testing::BridgeFixture;

TEST(SaveLocalFile, WritesUnderDocumentsAndReturnsTheFullPath) {
  const TemporaryHome home;
  Fixture f;
  // The decoder skips the embedded line break, so the file holds exactly the bytes checked below.
  const auto result = f.save("Fiche acte.pdf", "JVBERi0x\nLjcK");
  ASSERT_TRUE(result.ok) << result.error;
  const fs::path expected = home.path() / "Documents" / "MAVELO Civora Pro" / "Fiche acte.pdf";
  EXPECT_EQ(result.value.get<std::string>(), expected.string());
  EXPECT_EQ(read_file(expected), "%PDF-1.7\n");
  // Without the open flag the opener is never called.
  EXPECT_TRUE(f.opened.empty());
}

TEST(SaveLocalFile, ReplacesAnExistingFileAndLeavesNoTemporaryBehind) {
  const TemporaryHome home;
  Fixture f;
  // The first content is longer than the second. Reading back exactly the shorter text shows the
  // file was replaced as a whole, and a count of one entry shows no temporary file remained.
  ASSERT_TRUE(f.save("liste.csv", "YW5jaWVuIGNvbnRlbnUgcGx1cyBsb25n").ok);
  const auto result = f.save("liste.csv", "bm91dmVhdQ==");
  ASSERT_TRUE(result.ok) << result.error;
  const fs::path folder = home.path() / "Documents" / "MAVELO Civora Pro";
  EXPECT_EQ(read_file(folder / "liste.csv"), "nouveau");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(SaveLocalFile, UnsafeNamesStayInsideTheApplicationFolder) {
  const TemporaryHome home;
  Fixture f;
  // Folder and file name each fall back to their own default, giving
  // Documents/MAVELO/document-mavelo.pdf. Nothing is written outside Documents.
  const auto result =
      f.registry.invoke("enregistrer_fichier_local", {{"dossierApp", ".."},
                                                      {"nomFichier", "../../.bashrc"},
                                                      {"contenuBase64", "eA=="},
                                                      {"ouvrirApres", false}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value.get<std::string>(),
            (home.path() / "Documents" / "MAVELO" / "document-mavelo.pdf").string());
  EXPECT_FALSE(fs::exists(home.path() / ".bashrc"));
}

TEST(SaveLocalFile, OpensTheSavedFileOnRequestAndIgnoresAnOpenerFailure) {
  const TemporaryHome home;
  Fixture f;
  // The opener fails, yet the save still answers ok with the saved path.
  f.open_result = std::make_error_code(std::errc::no_such_file_or_directory);
  const auto result = f.save("recu.pdf", "eA==", true);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(f.opened.size(), 1U);
  EXPECT_EQ(f.opened.front(), result.value.get<std::string>());
}

TEST(SaveLocalFile, FailuresCarryTheirTextsAndWriteNothing) {
  const TemporaryHome home;
  Fixture f;

  // Decoding fails before any folder is created, so Documents never appears.
  const auto bad = f.save("a.pdf", "JVBE*Ri0x");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error, "Caractère base64 invalide");
  EXPECT_FALSE(fs::exists(home.path() / "Documents"));

  // Documents exists as a plain file: the application folder cannot be created in it.
  std::ofstream(home.path() / "Documents") << "not a folder";
  const auto blocked = f.save("a.pdf", "eA==");
  EXPECT_FALSE(blocked.ok);
  // The system's reason must follow the fixed prefix, hence the second check on length.
  EXPECT_EQ(blocked.error.rfind("Création dossier impossible : ", 0), 0U) << blocked.error;
  EXPECT_GT(blocked.error.size(), std::string("Création dossier impossible : ").size());
}

TEST(SaveLocalFile, AFailedWriteKeepsWhatWasThereAndLeavesNoTemporaryBehind) {
  const TemporaryHome home;
  Fixture f;
  // A folder stands where the file should go: the final rename cannot replace it.
  const fs::path folder = home.path() / "Documents" / "MAVELO Civora Pro";
  // A non-empty folder takes the target's name, so the final rename fails. The folder and its
  // content must stay untouched, and it must remain the only entry.
  fs::create_directories(folder / "bilan.pdf");
  std::ofstream(folder / "bilan.pdf" / "garde.txt") << "ancien";
  const auto result = f.save("bilan.pdf", "bm91dmVhdQ==");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.rfind("Écriture fichier impossible : ", 0), 0U) << result.error;
  EXPECT_EQ(read_file(folder / "bilan.pdf" / "garde.txt"), "ancien");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(OpenExternalLink, OnlyClickToChatAndThePublisherSiteReachTheOpener) {
  Fixture f;
  // Only these exact forms pass. The refused list below probes a bare host, plain http, look-alike
  // suffixes, user-info before the host, spaces, control characters, other schemes and an empty
  // text.
  const std::string site = std::string("https://www.") + identity::kPublisherHost + "/";
  const std::string chat = identity::kWhatsappPrefix;
  const std::vector<std::string> allowed = {
      chat + "242060000000?text=Bonjour%20%C3%A0%20vous",
      site,
      site + "mises-a-jour",
  };
  for (const auto& url : allowed) {
    const auto result = f.open_link(url);
    EXPECT_TRUE(result.ok) << url << ": " << result.error;
  }
  EXPECT_EQ(f.opened, allowed);

  const std::vector<std::string> refused = {
      "https://example.org/",
      "http://wa.me/242060000000",
      std::string("https://") + identity::kPublisherHost + "/",
      std::string("http://www.") + identity::kPublisherHost + "/",
      std::string("https://www.") + identity::kPublisherHost + ".evil.test/",
      std::string("https://www.") + identity::kPublisherHost + "@evil.test/",
      "https://wa.me.evil.test/242",
      chat + "242 ?text=a",
      chat + "242?text=a\nb",
      chat + "242?text=a\x7F",
      std::string(" ") + chat + "242",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "",
  };
  for (const auto& url : refused) {
    const auto result = f.open_link(url);
    EXPECT_FALSE(result.ok) << url;
    EXPECT_EQ(result.error, kExternalLinkRefused) << url;
  }
  // The opener records every call, so its size proves that no refused link reached it.
  EXPECT_EQ(f.opened.size(), allowed.size()) << "a refused link reached the opener";
}

TEST(OpenExternalLink, AnOpenerThatCannotStartIsReported) {
  Fixture f;
  // Unlike saving, opening a link fails the command when the opener fails, with the system message
  // after a fixed prefix.
  f.open_result = std::make_error_code(std::errc::no_such_file_or_directory);
  const auto result = f.open_link(std::string(identity::kWhatsappPrefix) + "242");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Ouverture externe impossible : No such file or directory");
}

}  // namespace
}  // namespace mavelo::bridge
