// The two update commands: fetch the publisher's manifest, and download, check and hand
// over the installer it names. Both run on the worker pool.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>
#include <system_error>

#include "command_registry.h"
#include "https_client.h"
#include "installer_kind.h"

namespace mavelo {
class PageEvents;
}

namespace mavelo::updates {

inline constexpr std::string_view kUserAgent = "MAVELO-App/2.1";
inline constexpr std::string_view kProgressEvent = "mavelo-update-progress";
inline constexpr std::string_view kManifestRefused =
    "Destination manifeste non autorisée (UNI-33).";
inline constexpr std::string_view kDownloadRefused =
    "Destination de téléchargement non autorisée (UNI-33).";
inline constexpr std::string_view kBadExpectedFootprint = "Empreinte SHA-256 attendue invalide.";
inline constexpr std::string_view kFolderUnavailable = "Dossier updates inaccessible : ";
inline constexpr std::string_view kDownloadImpossible = "Téléchargement impossible : ";
inline constexpr std::string_view kDownloadInterrupted =
    "Téléchargement interrompu. Appuyez sur Réessayer.";
inline constexpr std::string_view kReadFailed = "Lecture du fichier impossible : ";
inline constexpr std::string_view kInvalidInstaller =
    "Installeur invalide supprimé automatiquement. Vos données sont intactes.";
inline constexpr std::string_view kFootprintRefused =
    "Contrôle SHA-256 refusé : fichier supprimé automatiquement. Vos données sont intactes.";
inline constexpr std::string_view kLaunchFailed = "Ouverture de l'installeur impossible : ";

// What the commands need from the platform. Tests build their own: a temporary folder,
// their own certificate authority and local server, short limits, a recording launcher.
struct UpdateEnvironment {
  std::function<std::filesystem::path()> download_dir;
  HttpsTrust trust;
  std::chrono::seconds manifest_time_limit{12};
  std::chrono::seconds download_time_limit{180};
  platform::InstallerKind kind;
  std::function<std::error_code(const std::filesystem::path&)> launch;
  ProgressFn progress;  // bytes received and expected, as the download goes
  // Requested when the window closes: transfers are abandoned, their partial files
  // deleted, and nothing is handed to an installer any more.
  std::stop_token stop;
};

// The platform's folders, installer kind and launcher; progress goes to the page.
[[nodiscard]] UpdateEnvironment platform_update_environment(
    const std::shared_ptr<const PageEvents>& events);

// The installer's file name: `proposed` made safe (the kind's default name when it is
// unusable), with the kind's extension appended unless it already ends with it.
[[nodiscard]] std::string installer_file_name(std::string_view proposed,
                                              const platform::InstallerKind& kind);

// Deletes what earlier runs left in the download folder: partial downloads, and
// verified installers whose version (read from their name) is not newer than
// `running_version`. Installers whose name carries no version are kept.
void remove_stale_downloads(const std::filesystem::path& folder,
                            const platform::InstallerKind& kind, std::string_view running_version);

// Registers `verifier_manifeste_maj_http` and `telecharger_et_lancer_maj_exe`.
// `telecharger_et_lancer_maj_exe` answers `ok` true once the installer was handed over;
// when the hand-over itself fails it answers `ok` false with the verified file's `path`,
// its `sha256` and the failure as `message`, so that the page can offer a manual install.
void register_update_commands(CommandRegistry& registry, UpdateEnvironment environment);

}  // namespace mavelo::updates
