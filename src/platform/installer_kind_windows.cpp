// Windows: the update is a setup program, started by the shell like a double click.
#include "installer_kind.h"
#include "open_external.h"
#include "utf8_text.h"

namespace mavelo::platform {

const InstallerKind& installer_kind() {
  static const InstallerKind kind{
      ".exe",
      std::string("MZ"),
      "mavelo-update-setup.exe",
      "Installeur Windows vérifié (SHA-256 conforme) et lancé. Vos données sont conservées.",
  };
  return kind;
}

std::error_code launch_installer(const std::filesystem::path& installer) {
  return open_file_checked(utf8_from_path(installer));
}

}  // namespace mavelo::platform
