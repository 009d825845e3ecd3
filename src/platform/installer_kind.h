// What an update installer is on this platform, and how it is handed to the system.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace mavelo::platform {

struct InstallerKind {
  std::string extension;          // with its dot, compared without regard to case
  std::string magic;              // the bytes every installer of this kind begins with
  std::string default_file_name;  // used when the proposed name is unusable
  std::string launched_message;   // the confirmation once the installer has been started
};

// The installer kind of this platform: a Debian package on Linux.
[[nodiscard]] const InstallerKind& installer_kind();

// Hands a verified installer to the system's installer for it, detached, without any
// command interpreter. Returns an error when it could not be started or when the
// system reported that it could not hand it over (no program for it, for instance).
[[nodiscard]] std::error_code launch_installer(const std::filesystem::path& installer);

}  // namespace mavelo::platform
