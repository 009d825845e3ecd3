/*
 * These tests cover the two update commands that a CommandRegistry exposes: one checks the
 * manifest, the other downloads an installer and launches it. They also test the helpers for
 * addresses, file names, SHA-256 and stale downloads. The fixture runs a local HTTPS server whose
 * certificates cover the publisher's www and bare hosts, and it answers each path from the routes_
 * map. It also builds an UpdateEnvironment whose launch, progress and stop hooks report into
 * fixture fields. Each command returns a CommandResult whose value is a JSON string that the tests
 * parse. The server must exist before the commands are registered, because the environment takes
 * its trust settings.
 */
#include "update_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "identity.h"
#include "sha256.h"
#include "support/https_test_server.h"
#include "update_addresses.h"
#include "utf8_text.h"

namespace mavelo::updates {
namespace {

namespace fs = std::filesystem;

const std::string kHost = identity::kPublisherHost;
const std::string kWww = "www." + kHost;
const std::string kManifestPath = "/wp-json/mavelo/v2/update/manifest";

// Hashes the whole string in one update; the expected footprints used throughout the tests come
// from here.
std::string sha256_hex(const std::string& bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.finish_hex();
}

std::string upper(std::string s) {
  // Each char is cast to unsigned char first, since std::toupper is undefined for negative values
  // other than EOF.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The current platform's installer rules: its extension, its leading magic bytes, its default file
// name and its launch message.
const platform::InstallerKind& kKind = platform::installer_kind();
// What installers of this platform are named after, "MAVELO_civora_v2.2.0.deb" on Linux.
const std::string kInstallerName = "MAVELO_civora_v2.2.0" + kKind.extension;

// An installer of this platform as far as the checks go: its magic, then filler.
std::string package_bytes(std::size_t size = 4096) {
  // The result starts with the platform's magic and is padded with 'x' up to size, so
  // package_bytes(1023) is one byte under 1 KiB.
  std::string bytes = kKind.magic;
  bytes.resize(size, 'x');
  return bytes;
}

// The digests the footprints are compared with, and the tests' own, come from the
// system's cryptography: known digests, fed whole and in pieces.
TEST(Sha256, KnownDigests) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(sha256_hex(bytes), expected) << bytes.size();
    Sha256 pieces;
    // Slices of 4099 bytes are not a multiple of the 64-byte block, so they straddle block
    // boundaries; the million bytes go in as 243 full slices and a last one of 3943. For the empty
    // string the loop never runs, and finish_hex works on a hash that was never fed.
    for (std::size_t at = 0; at < bytes.size(); at += 4099) {
      pieces.update(std::string_view(bytes).substr(at, 4099));
    }
    EXPECT_EQ(pieces.finish_hex(), expected) << bytes.size();
  }
}

class UpdateCommandsTest : public ::testing::Test {
 protected:
  // The certificates are made once for the whole suite and cover both host names; the process id
  // keeps parallel runs apart.
  static void SetUpTestSuite() {
    certificates_ = fs::temp_directory_path() / ("mavelo-maj-ca-" + std::to_string(::getpid()));
    test::make_test_certificates(certificates_, {kWww, kHost});
  }
  static void TearDownTestSuite() { fs::remove_all(certificates_); }

  // The folder name includes the test's name, so no test sees another test's downloads.
  void SetUp() override {
    // A folder name outside ASCII, as under a profile named "Zoë-李".
    folder_ = fs::temp_directory_path() /
              path_from_utf8("mavelo-maj-Zoë-李-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // This clears what an earlier run left behind, so later checks such as fs::exists(folder_)
    // start from nothing.
    fs::remove_all(folder_);
    // The handler reads routes_ when each request arrives, so tests can add routes after SetUp; a
    // path with no route gets 404 with the body "absent".
    server_ = std::make_unique<test::HttpsTestServer>(certificates_, [this](const std::string& p) {
      const auto it = routes_.find(p);
      return it == routes_.end() ? test::TestAnswer{404, "absent", {}} : it->second;
    });
    // The fixture's own registry has a 2-second download limit, which the slow-transfer test
    // depends on.
    register_update_commands(registry_, environment(std::chrono::seconds(2)));
  }

  UpdateEnvironment environment(std::chrono::seconds download_time_limit) {
    UpdateEnvironment env;
    // The download folder is never created here, so a command that is refused early leaves no
    // folder at all.
    env.download_dir = [this] { return folder_ / "updates"; };
    env.trust = server_->trust();
    env.download_time_limit = download_time_limit;
    env.kind = platform::installer_kind();
    // Every hand-over is recorded; launch_error_ starts empty, which counts as a successful
    // launch.
    env.launch = [this](const fs::path& p) {
      launched_.push_back(p);
      return launch_error_;
    };
    // The last received count is kept for the size check, and each call is passed on to
    // on_progress_ when a test sets it.
    env.progress = [this](std::uint64_t received, std::uint64_t total) {
      last_progress_ = received;
      if (on_progress_) on_progress_(received, total);
    };
    // All commands share one stop token; a test calls closing_.request_stop() to play the window
    // closing.
    env.stop = closing_.get_token();
    return env;
  }

  void TearDown() override {
    server_.reset();
    fs::remove_all(folder_);
  }

  CommandResult manifest(const std::string& url) {
    return registry_.invoke("verifier_manifeste_maj_http", Json{{"url", url}});
  }

  // Downloads always target the www host, so the url passes the address rules and only the path,
  // footprint or name varies.
  CommandResult download(const std::string& path, const std::string& footprint,
                         const std::string& name = kInstallerName) {
    return registry_.invoke("telecharger_et_lancer_maj_exe", Json{{"url", "https://" + kWww + path},
                                                                  {"nomFichier", name},
                                                                  {"sha256Attendu", footprint}});
  }

  // A folder that was never created counts as empty, just like one the command created and then
  // cleaned.
  [[nodiscard]] bool download_folder_empty() const {
    const fs::path d = folder_ / "updates";
    return !fs::exists(d) || fs::is_empty(d);
  }

  static inline fs::path certificates_;
  fs::path folder_;
  std::map<std::string, test::TestAnswer> routes_;
  std::unique_ptr<test::HttpsTestServer> server_;
  std::vector<fs::path> launched_;
  std::uint64_t last_progress_ = 0;
  std::function<void(std::uint64_t, std::uint64_t)> on_progress_;
  std::error_code launch_error_;
  std::stop_source closing_;
  CommandRegistry registry_;
};

// Accepted: https only, exactly the www or bare host, and exactly the manifest path or its
// rest_route form, with a query allowed after. Refused: a lookalike suffix host, "manifestation",
// and a trailing space.
TEST(UpdateAddresses, OnlyThePublishersEndpointsOverHttps) {
  const std::string www = "https://" + kWww;
  const std::string bare = "https://" + kHost;
  const std::string rest = "/index.php?rest_route=/mavelo/v2/update/manifest";
  const std::vector<std::pair<std::string, bool>> manifests = {
      {www + kManifestPath, true},
      {bare + kManifestPath, true},
      {www + rest, true},
      {bare + rest, true},
      {www + kManifestPath + "?app=civora&current=2.1.0&platform=linux", true},
      {www + rest + "&app=civora&current=2.1.0&platform=linux", true},
      {"http://" + kWww + kManifestPath, false},
      {"https://autre-site.example" + kManifestPath, false},
      {"https://" + kWww + ".autre-site.example" + kManifestPath, false},
      {www + "/wp-json/mavelo/v2/update/manifestation", false},
      {www + "/autre", false},
      {www + kManifestPath + " ", false},
  };
  for (const auto& [url, accepted] : manifests) {
    EXPECT_EQ(is_manifest_address(url), accepted) << url;
  }
  const std::vector<std::pair<std::string, bool>> downloads = {
      {www + "/fichiers/maj.deb", true},
      {bare + "/maj.deb", true},
      {www, false},
      {"https://" + kHost + ".autre-site.example/maj.deb", false},
      {"https://autre-site.example/maj.deb", false},
      {"http://" + kWww + "/maj.deb", false},
  };
  for (const auto& [url, accepted] : downloads) {
    EXPECT_EQ(is_download_address(url), accepted) << url;
  }
}

// A capitalised extension is kept as given, and a missing extension is added. An empty name or
// "../../etc/passwd" falls back to the default name, and "dossier/maj" plus the extension becomes
// "dossier_maj" plus the extension.
TEST(UpdateAddresses, InstallerFileNames) {
  const std::string ext = kKind.extension;  // ".deb" on Linux, ".exe" on Windows
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MAVELO_civora_v2.2.0" + upper(ext), "MAVELO_civora_v2.2.0" + upper(ext)},
      {"MAVELO_civora_v2.2.0", "MAVELO_civora_v2.2.0" + ext},
      {"", kKind.default_file_name},
      {"../../etc/passwd", kKind.default_file_name},
      {"dossier/maj" + ext, "dossier_maj" + ext},
  };
  for (const auto& [proposed, expected] : cases) {
    EXPECT_EQ(installer_file_name(proposed, kKind), expected) << proposed;
  }
}

TEST_F(UpdateCommandsTest, BothCommandsRunOnTheWorkerPool) {
  for (const char* name : {"verifier_manifeste_maj_http", "telecharger_et_lancer_maj_exe"}) {
    ASSERT_NE(registry_.find(name), nullptr);
    EXPECT_EQ(registry_.find(name)->execution, Execution::Background) << name;
  }
}

// Both refusals must happen before any network or disk work: the server sees no request and the
// folder never appears.
TEST_F(UpdateCommandsTest, AnotherSiteIsRefusedBeforeAnythingRuns) {
  const auto m = manifest("https://autre-site.example" + kManifestPath);
  EXPECT_FALSE(m.ok);
  EXPECT_EQ(m.error, kManifestRefused);
  const auto d = registry_.invoke("telecharger_et_lancer_maj_exe",
                                  Json{{"url", "https://autre-site.example/maj.deb"},
                                       {"nomFichier", "maj.deb"},
                                       {"sha256Attendu", std::string(64, 'a')}});
  EXPECT_EQ(d.error, kDownloadRefused);
  EXPECT_TRUE(server_->seen().empty());
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(UpdateCommandsTest, ManifestAnswerKeepsStatusAndBodyEvenForAnError) {
  // Leading spaces and a trailing newline are trimmed from the body, so "  {\"ok\":true}\n" comes
  // back as {"ok":true}.
  routes_[kManifestPath + "?app=civora"] = {200, "  {\"ok\":true}\n", {}};
  auto r = manifest("https://" + kWww + kManifestPath + "?app=civora");
  ASSERT_TRUE(r.ok) << r.error;
  const Json answer = Json::parse(r.value.get<std::string>());
  EXPECT_EQ(answer, (Json{{"status", 200}, {"body", "{\"ok\":true}"}, {"error", ""}}));
  const auto head = server_->seen().front().head;
  EXPECT_NE(head.find("User-Agent: MAVELO-App/2.1"), std::string::npos);
  EXPECT_NE(head.find("Accept: application/json"), std::string::npos);

  // The bare host with no route answers 404, yet r.ok stays true: the command reports the status
  // to the page rather than failing.
  r = manifest("https://" + kHost + kManifestPath);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Json::parse(r.value.get<std::string>()),
            (Json{{"status", 404}, {"body", "absent"}, {"error", ""}}));
}

TEST_F(UpdateCommandsTest, UnreachableManifestGivesStatusZeroAndTheError) {
  // With no server, the command still succeeds but reports status 0, an empty body and a non-empty
  // error text.
  server_.reset();  // nobody listens any more
  const auto r = manifest("https://" + kWww + kManifestPath);
  ASSERT_TRUE(r.ok) << r.error;
  const Json answer = Json::parse(r.value.get<std::string>());
  EXPECT_EQ(answer["status"], 0);
  EXPECT_EQ(answer["body"], "");
  EXPECT_NE(answer["error"], "");
}

TEST_F(UpdateCommandsTest, AServerOutsideTheTrustedAuthoritiesIsRefused) {
  routes_[kManifestPath] = {200, "{}", {}};
  // A fresh environment with ca_file cleared trusts only the system authorities, and those do not
  // include the test's authority.
  UpdateEnvironment system_trust;
  system_trust.trust = server_->trust();
  system_trust.trust.ca_file.clear();
  CommandRegistry registry;
  register_update_commands(registry, std::move(system_trust));
  const auto r = registry.invoke("verifier_manifeste_maj_http",
                                 Json{{"url", "https://" + kWww + kManifestPath}});
  ASSERT_TRUE(r.ok) << r.error;
  const Json answer = Json::parse(r.value.get<std::string>());
  EXPECT_EQ(answer["status"], 0);
  // "certificate" from libcurl, "certificat" in the Windows client's own words.
  EXPECT_NE(answer["error"].get<std::string>().find("certificat"), std::string::npos) << answer;
}

TEST_F(UpdateCommandsTest, RedirectedDownloadIsCheckedAndHandedOver) {
  // 300 KiB is 307200 bytes, so the transfer takes many progress steps.
  const std::string bytes = package_bytes(std::size_t{300} * 1024);
  // The download must follow the 302 to /fichiers/maj.deb and check the bytes it finally receives.
  routes_["/maj"] = {302, "", {"Location: /fichiers/maj.deb"}};
  routes_["/fichiers/maj.deb"] = {200, bytes, {}};
  // An expected footprint in capitals with spaces around still matches.
  const auto r = download("/maj", "  " + upper(sha256_hex(bytes)) + " \n");
  ASSERT_TRUE(r.ok) << r.error;
  const Json answer = Json::parse(r.value.get<std::string>());
  // The file is saved under the download folder with the name the request proposed, here
  // kInstallerName.
  const fs::path saved = folder_ / "updates" / kInstallerName;
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["path"], utf8_from_path(saved));
  EXPECT_EQ(answer["sha256"], sha256_hex(bytes));
  EXPECT_EQ(answer["message"], platform::installer_kind().launched_message);
  EXPECT_EQ(launched_, std::vector<fs::path>{saved});
  EXPECT_EQ(fs::file_size(saved), bytes.size());
  // The last progress report equals the full size, 307200 bytes.
  EXPECT_EQ(last_progress_, bytes.size());
}

TEST_F(UpdateCommandsTest, FailedChecksDeleteTheFileWithTheirText) {
  const std::string good = package_bytes();
  // The other platform's installer: a Windows program here, a Debian package on Windows.
  const std::string other_magic = kKind.magic == "MZ" ? "!<arch>\n" : "MZ\x90";
  std::string other = good;
  other.replace(0, other_magic.size(), other_magic);
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected_footprint;
    std::string_view error;
  };
  // 1023 bytes is refused as invalid, while package_bytes()'s 4096 passes. Wrong magic is refused
  // before the footprint is compared, and a footprint of other bytes gives kFootprintRefused. Each
  // failure must leave the folder empty.
  const std::vector<Case> cases = {
      {"too small", package_bytes(1023), sha256_hex(package_bytes(1023)), kInvalidInstaller},
      {"wrong magic", other, sha256_hex(other), kInvalidInstaller},
      {"wrong footprint", good, sha256_hex(good + "x"), kFootprintRefused},
  };
  for (const auto& c : cases) {
    // All three cases are served on the same path, each replacing the route before its download.
    routes_["/maj.deb"] = {200, c.bytes, {}};
    const auto r = download("/maj.deb", c.expected_footprint);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_TRUE(download_folder_empty()) << c.what;
  }
  EXPECT_TRUE(launched_.empty());
}

TEST_F(UpdateCommandsTest, TransferFailuresDeleteTheFile) {
  const std::string footprint = sha256_hex(package_bytes());
  // An HTTP error status fails the download (and only the download).
  auto r = download("/absent.deb", footprint);
  EXPECT_EQ(r.error, kDownloadInterrupted);
  EXPECT_TRUE(download_folder_empty());

  // A download still running at the time limit is cut and deleted. The server would send
  // for ever; the bound is loose because closing the transfer under wine on a busy machine
  // takes several seconds.
  routes_["/lent.deb"] = {200, package_bytes(2048), {}, true};
  const auto start = std::chrono::steady_clock::now();
  r = download("/lent.deb", footprint);
  EXPECT_EQ(r.error, kDownloadInterrupted);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(download_folder_empty());

  // "abc" is not a 64-character hex footprint, so it is refused with its own error.
  r = download("/maj.deb", "abc");
  EXPECT_EQ(r.error, kBadExpectedFootprint);
  EXPECT_TRUE(launched_.empty());
}

// While the transfer runs only a partial name exists; the installer's own name appears
// once the file has passed its checks.
TEST_F(UpdateCommandsTest, TheInstallerNameAppearsOnlyOnceVerified) {
  const std::string bytes = package_bytes(std::size_t{200} * 1024);
  routes_["/maj.deb"] = {200, bytes, {}};
  const fs::path final_name = folder_ / "updates" / kInstallerName;
  std::vector<std::string> seen_during_transfer;
  on_progress_ = [&](std::uint64_t received, std::uint64_t) {
    // Calls with nothing received yet are skipped, so the folder is only listed after data has
    // been written.
    if (received == 0) return;
    for (const auto& e : fs::directory_iterator(folder_ / "updates")) {
      seen_during_transfer.push_back(e.path().filename().string());
    }
  };
  const auto r = download("/maj.deb", sha256_hex(bytes));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_FALSE(seen_during_transfer.empty());
  for (const auto& name : seen_during_transfer) {
    EXPECT_NE(name, final_name.filename().string());
    EXPECT_TRUE(name.ends_with(".part")) << name;
  }
  // After success, exactly one name remains: the partial file has become the installer, with no
  // .part left beside it.
  EXPECT_EQ(std::vector<std::string>{final_name.filename().string()}, [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_ / "updates")) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }());
}

// A hand-over the system refuses (no program for the package) is a failure the page
// can act on: the verified file stays where the answer says.
TEST_F(UpdateCommandsTest, AFailedHandOverIsNotReportedAsSuccess) {
  const std::string bytes = package_bytes();
  routes_["/maj.deb"] = {200, bytes, {}};
  // Any non-empty error code makes launch report failure; the command result stays ok, but the
  // answer's "ok" is false.
  launch_error_ = std::make_error_code(std::errc::no_such_file_or_directory);
  const auto r = download("/maj.deb", sha256_hex(bytes));
  ASSERT_TRUE(r.ok) << r.error;
  const Json answer = Json::parse(r.value.get<std::string>());
  const fs::path saved = folder_ / "updates" / kInstallerName;
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["path"], utf8_from_path(saved));
  EXPECT_EQ(answer["sha256"], sha256_hex(bytes));
  EXPECT_EQ(answer["message"], std::string(kLaunchFailed) + launch_error_.message());
  EXPECT_EQ(fs::file_size(saved), bytes.size());
}

// Closing the window while a download trickles in ends it at once, deletes what was
// received and hands nothing over.
TEST_F(UpdateCommandsTest, ClosingTheWindowAbandonsTheTransfer) {
  // A long time limit, so that only the close can end this transfer early.
  CommandRegistry registry;
  // A separate registry with a 60-second limit, whose environment uses the same closing_ token as
  // the fixture.
  register_update_commands(registry, environment(std::chrono::seconds(60)));
  routes_["/lent.deb"] = {200, package_bytes(2048), {}, true};
  on_progress_ = [this](std::uint64_t received, std::uint64_t) {
    // Stop is requested as soon as the first bytes arrive, long before the 60-second limit.
    if (received > 0) closing_.request_stop();
  };
  const auto start = std::chrono::steady_clock::now();
  const auto r = registry.invoke("telecharger_et_lancer_maj_exe",
                                 Json{{"url", "https://" + kWww + "/lent.deb"},
                                      {"nomFichier", "maj.deb"},
                                      {"sha256Attendu", sha256_hex(package_bytes())}});
  EXPECT_EQ(r.error, kDownloadInterrupted);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(download_folder_empty());
  EXPECT_TRUE(launched_.empty());
}

// A download that completes just as the window closes is not handed to the installer.
TEST_F(UpdateCommandsTest, NothingIsHandedOverAfterTheWindowClosed) {
  const std::string bytes = package_bytes(std::size_t{64} * 1024);
  routes_["/maj.deb"] = {200, bytes, {}};
  on_progress_ = [&](std::uint64_t received, std::uint64_t total) {
    // Stop is requested on the last byte, so the file is complete and could pass every check, yet
    // it must not be handed over.
    if (total > 0 && received == total) closing_.request_stop();
  };
  auto r = download("/maj.deb", sha256_hex(bytes));
  EXPECT_EQ(r.error, kDownloadInterrupted);
  EXPECT_TRUE(download_folder_empty());

  // Once closed, a later request hands nothing over either.
  r = download("/maj.deb", sha256_hex(bytes));
  EXPECT_EQ(r.error, kDownloadInterrupted);
  EXPECT_TRUE(download_folder_empty());
  EXPECT_TRUE(launched_.empty());
}

// Stale files are .part leftovers and installers whose version is at most 2.1.0. Version parts
// compare as numbers, so 2.1.10 is newer. A .part file goes whatever its version, while files with
// no version and non-installers stay.
TEST(StaleDownloads, PartialsAndInstallersNotNewerThanTheRunningVersionGo) {
  const fs::path dir =
      fs::temp_directory_path() / ("mavelo-maj-menage-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string ext = kKind.extension;
  const std::vector<std::pair<std::string, bool>> files = {
      {"MAVELO_civora_v2.0.9" + ext, false},              // older
      {"MAVELO_civora_v2.1.0" + ext, false},              // the running version itself
      {"MAVELO_civora_v2.1.10" + ext, true},              // newer (parts compare as numbers)
      {"MAVELO_civora_v2.2.0" + upper(ext), true},        // newer, extension in capitals
      {"MAVELO_civora_v2.2.0" + ext + ".3.part", false},  // a transfer cut by a crash
      {"maj-sans-version" + ext, true},                   // cannot tell: kept
      {"notes-2.0.0.txt", true},                          // not an installer
  };
  // Each file gets one byte; only its name matters.
  for (const auto& [name, kept] : files) std::ofstream(dir / name) << "x";
  remove_stale_downloads(dir, kKind, "2.1.0");
  for (const auto& [name, kept] : files) EXPECT_EQ(fs::exists(dir / name), kept) << name;
  remove_stale_downloads(dir / "absent", kKind, "2.1.0");  // no throw
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mavelo::updates
