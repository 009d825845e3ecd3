/*
 * Registers two commands that run in the background: one fetches the update manifest and answers
 * with JSON text, the other downloads an installer, verifies it and launches it. Both first check
 * the URL with update_addresses, and both take their limits and the shared stop token from
 * UpdateEnvironment. A download is written to a uniquely named partial file. That file is checked
 * for size, leading bytes and SHA-256, then renamed durably to the installer's name before launch.
 * remove_stale_downloads removes partial files, and installers whose version is not newer than the
 * running one.
 */
#include "update_commands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <optional>
#include <regex>
#include <string>
#include <utility>

#include "file_footprint.h"
#include "files.h"
#include "json_text.h"
#include "page_events.h"
#include "paths.h"
#include "safe_name.h"
#include "update_addresses.h"
#include "utf8_text.h"

namespace mavelo::updates {

namespace {

namespace fs = std::filesystem;

// The manifest body is limited to 1 MiB.
constexpr std::uint64_t kMaxManifestBytes = std::uint64_t{1024} * 1024;
constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;
constexpr std::uint64_t kMaxInstallerBytes = std::uint64_t{512} * 1024 * 1024;
// Files under 1 KiB are refused as installers.
constexpr std::uint64_t kSmallestInstaller = 1024;
// A SHA-256 digest written in hexadecimal is 64 characters long.
constexpr std::size_t kFootprintLength = 64;

std::string trimmed(std::string_view text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void remove_quietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

constexpr std::string_view kPartialSuffix = ".part";

// A name no other transfer of this process uses at the same time.
fs::path partial_name(const fs::path& file) {
  // The counter is static and atomic, so concurrent downloads in the process get distinct names.
  // For example, "setup.exe" gives "setup.exe.1.part", then "setup.exe.2.part".
  static std::atomic<unsigned> counter{0};
  fs::path partial = file;
  partial += "." + std::to_string(++counter) + std::string(kPartialSuffix);
  return partial;
}

Json fetch_manifest(const UpdateEnvironment& env, const CommandArgs& args) {
  const std::string url = args.text("url");
  if (!is_manifest_address(url)) throw CommandFailure(std::string(kManifestRefused));

  RequestOptions options;
  options.time_limit = env.manifest_time_limit;
  options.user_agent = kUserAgent;
  options.headers = {"Accept: application/json"};
  options.max_bytes = kMaxManifestBytes;
  options.stop = env.stop;
  const TextAnswer answer = fetch_text(url, options, env.trust);
  // A failed transfer still answers with JSON, with status 0 and the error text, rather than
  // throwing. An HTTP error status comes back with its body, since fail_on_http_error is left
  // unset.
  if (!answer.transferred) {
    return json_text(
        Json{{"status", 0}, {"body", ""}, {"error", trimmed(to_valid_utf8(answer.error))}});
  }
  return json_text(Json{
      {"status", answer.status}, {"body", trimmed(to_valid_utf8(answer.body))}, {"error", ""}});
}

// Relays the transfer's progress, once per percent (or per megabyte when the size is
// unknown), so that the page is not flooded.
ProgressFn throttled(const ProgressFn& progress) {
  if (!progress) return {};
  // Held in a shared_ptr so that every copy of the returned function shares the last step
  // reported.
  auto last = std::make_shared<std::int64_t>(-1);
  return [progress, last](std::uint64_t received, std::uint64_t total) {
    // For example, with a total of 200 MiB the step advances once per percent, so once every 2
    // MiB. With an unknown total, it advances with each whole MiB received.
    const auto step =
        static_cast<std::int64_t>(total > 0 ? received * 100 / total : received / kMegabyte);
    if (step == *last) return;
    *last = step;
    progress(received, total);
  };
}

Json download_and_launch(const UpdateEnvironment& env, const CommandArgs& args) {
  const std::string url = args.text("url");
  if (!is_download_address(url)) throw CommandFailure(std::string(kDownloadRefused));
  // The expected digest is trimmed and lower-cased, and only its length is checked here.
  // Characters that are not hexadecimal simply never match the computed digest.
  const std::string expected = lower(trimmed(args.text("sha256Attendu")));
  if (expected.size() != kFootprintLength) {
    throw CommandFailure(std::string(kBadExpectedFootprint));
  }

  const fs::path folder = env.download_dir();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Turns a path that exists but is not a directory into a not_a_directory error, so it is
  // reported like a failure to create the folder.
  if (!ec && !fs::is_directory(folder, ec) && !ec)
    ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) throw CommandFailure(std::string(kFolderUnavailable) + ec.message());

  // The transfer writes under a name of its own; only a verified file gets the
  // installer's name, so a download cut by a crash never looks like an installer.
  const fs::path file = folder / installer_file_name(args.text("nomFichier"), env.kind);
  const fs::path partial = partial_name(file);
  RequestOptions options;
  options.time_limit = env.download_time_limit;
  options.user_agent = kUserAgent;
  options.fail_on_http_error = true;
  options.max_bytes = kMaxInstallerBytes;
  options.stop = env.stop;
  const DownloadAnswer answer =
      download_to_file(url, partial, options, env.trust, throttled(env.progress));
  // A stop requested during the transfer also discards the file, even if the transfer itself
  // reported success.
  if (!answer.transferred || env.stop.stop_requested()) {
    remove_quietly(partial);
    throw CommandFailure(std::string(kDownloadInterrupted));
  }

  std::string read_error;
  const auto footprint = footprint_of(partial, read_error);
  if (!footprint) {
    remove_quietly(partial);
    throw CommandFailure(std::string(kReadFailed) + read_error);
  }
  // The checks run in order: minimum size, the installer kind's leading bytes, then the digest.
  // Each failure deletes the partial file before throwing.
  if (footprint->size < kSmallestInstaller || !footprint->head.starts_with(env.kind.magic)) {
    remove_quietly(partial);
    throw CommandFailure(std::string(kInvalidInstaller));
  }
  if (footprint->sha256 != expected) {
    remove_quietly(partial);
    throw CommandFailure(std::string(kFootprintRefused));
  }
  // Flushed and renamed for good: a power cut after the launch never leaves a half file
  // under the installer's name.
  ec = platform::rename_durably(partial, file);
  if (ec) {
    remove_quietly(partial);
    throw CommandFailure(std::string(kFolderUnavailable) + ec.message());
  }
  // The window may have closed during the checks: nothing starts behind the user's back.
  if (env.stop.stop_requested()) throw CommandFailure(std::string(kDownloadInterrupted));

  Json answer_json{{"path", to_valid_utf8(utf8_from_path(file))}, {"sha256", footprint->sha256}};
  // A failed launch is reported in the JSON answer with ok false, not thrown. The verified
  // installer stays in place.
  if (const auto launch_error = env.launch(file)) {
    answer_json["ok"] = false;
    answer_json["message"] = std::string(kLaunchFailed) + to_valid_utf8(launch_error.message());
  } else {
    answer_json["ok"] = true;
    answer_json["message"] = env.kind.launched_message;
  }
  return json_text(answer_json);
}

// A version "a.b.c" found in a file name (the last one when there are several).
std::optional<std::array<int, 3>> version_in(const std::string& name) {
  // At most six digits per part, so std::stoi never overflows.
  static const std::regex pattern(R"((\d{1,6})\.(\d{1,6})\.(\d{1,6}))");
  std::optional<std::array<int, 3>> found;
  for (auto it = std::sregex_iterator(name.begin(), name.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    // Every match overwrites the one before, so the last wins. For example,
    // "app-1.2.3-to-1.4.0.exe" gives {1,4,0}.
    found = std::array<int, 3>{std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])};
  }
  return found;
}

}  // namespace

std::string installer_file_name(std::string_view proposed, const platform::InstallerKind& kind) {
  std::string name = bridge::safe_name(proposed, kind.default_file_name);
  // The extension is compared without regard to case. "Setup.EXE" is kept as it is, while "setup"
  // becomes "setup.exe" when the extension is ".exe".
  if (!lower(name).ends_with(lower(kind.extension))) name += kind.extension;
  return name;
}

void remove_stale_downloads(const fs::path& folder, const platform::InstallerKind& kind,
                            std::string_view running_version) {
  const auto running = version_in(std::string(running_version));
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;  // no folder yet: nothing to tidy
  for (const auto& entry : it) {
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec)) continue;
    const std::string name = utf8_from_path(entry.path().filename());
    const std::string lowered = lower(name);
    // Every partial file in the folder is removed, including leftovers from a transfer cut by a
    // crash.
    if (lowered.ends_with(kPartialSuffix)) {
      remove_quietly(entry.path());
      continue;
    }
    // When the running version cannot be parsed, only partial files are removed.
    if (!running || !lowered.ends_with(lower(kind.extension))) continue;
    const auto version = version_in(name);
    // Arrays compare part by part, so {1,2,10} is newer than {1,2,9}. An installer of the same
    // version as the running one is removed as well.
    if (version && *version <= *running) remove_quietly(entry.path());
  }
}

UpdateEnvironment platform_update_environment(const std::shared_ptr<const PageEvents>& events) {
  UpdateEnvironment env;
  // Evaluated at each download, not once here.
  env.download_dir = [] { return platform::app_data_dir() / "updates"; };
  env.kind = platform::installer_kind();
  env.launch = platform::launch_installer;
  env.progress = [events](std::uint64_t received, std::uint64_t total) {
    // The percentage is null when the total size is unknown.
    const Json pct = total > 0 ? Json(received * 100 / total) : Json(nullptr);
    events->raise(std::string(kProgressEvent),
                  Json{{"receivedBytes", received}, {"totalBytes", total}, {"pct", pct}});
  };
  return env;
}

void register_update_commands(CommandRegistry& registry, UpdateEnvironment environment) {
  // One shared, immutable environment is captured by both command closures.
  auto env = std::make_shared<const UpdateEnvironment>(std::move(environment));
  registry.add(
      "verifier_manifeste_maj_http", {{"url", ArgType::Text}},
      [env](const CommandArgs& args) { return fetch_manifest(*env, args); }, Execution::Background);
  registry.add(
      "telecharger_et_lancer_maj_exe",
      {{"url", ArgType::Text}, {"nomFichier", ArgType::Text}, {"sha256Attendu", ArgType::Text}},
      [env](const CommandArgs& args) { return download_and_launch(*env, args); },
      Execution::Background);
}

}  // namespace mavelo::updates
