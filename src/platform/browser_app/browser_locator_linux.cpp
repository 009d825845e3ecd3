// Linux: the first Chromium-family browser found on PATH.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "browser_locator.h"
#include "open_external.h"

namespace mavelo::platform::browser_app {

std::optional<std::filesystem::path> find_browser() {
  const char* path_env = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): read at start
  const std::string search = path_env == nullptr ? "/usr/bin:/bin" : path_env;
  static constexpr std::array kNames{"chromium", "chromium-browser", "google-chrome",
                                     "google-chrome-stable", "microsoft-edge"};
  for (const char* name : kNames) {
    std::istringstream dirs(search);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      if (dir.empty()) continue;
      const auto candidate = std::filesystem::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return std::nullopt;
}

void report_missing_browser() {
  std::cerr << "Aucun navigateur compatible n'est installé. Installez le paquet « chromium », "
               "puis relancez MAVELO Civora Pro.\n";
}

void report_browser_failure(const std::string& text, bool dialog) {
  std::cerr << text << '\n' << std::flush;
  // A start from the desktop has no terminal to show the error stream: a dialog where the
  // desktop offers one.
  const char* display = std::getenv("DISPLAY");  // NOLINT(concurrency-mt-unsafe): at the end
  if (!dialog || display == nullptr || *display == '\0') return;
  for (const char* program : {"zenity", "kdialog"}) {
    const std::vector<std::string> argv =
        std::string_view(program) == "zenity"
            ? std::vector<std::string>{program, "--error", "--no-wrap", "--title=MAVELO Civora Pro",
                                       "--text=" + text}
            : std::vector<std::string>{program, "--title", "MAVELO Civora Pro", "--error", text};
    if (!start_detached(argv)) return;
  }
}

bool platform_uses_window_class() {
  return true;
}

std::vector<std::string> platform_arguments() {
  // No desktop keyring prompt for a profile that stores no passwords.
  std::vector<std::string> args{"--password-store=basic"};
  // Chromium refuses to start as root with its sandbox (containers, test machines).
  if (::geteuid() == 0) args.emplace_back("--no-sandbox");
  return args;
}

}  // namespace mavelo::platform::browser_app
