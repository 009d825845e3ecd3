// Linux: the update is a Debian package, opened by the desktop's package installer.
#include "installer_kind.h"
#include "open_external.h"

namespace mavelo::platform {

const InstallerKind& installer_kind() {
  static const InstallerKind kind{
      ".deb",
      std::string("!<arch>\n"),
      "mavelo-update.deb",
      "Paquet de mise à jour vérifié (SHA-256 conforme) et ouvert dans l'installateur de "
      "paquets. Vos données sont conservées.",
  };
  return kind;
}

std::error_code launch_installer(const std::filesystem::path& installer) {
  // Many desktops have no program for Debian packages: that must reach the user.
  return open_file_checked(installer.string());
}

}  // namespace mavelo::platform
