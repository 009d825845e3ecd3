#include "browser_command_line.h"

namespace mavelo::platform::browser_app {

std::vector<std::string> browser_arguments(const BrowserLaunch& launch) {
  std::vector<std::string> args{
      "--user-data-dir=" + launch.profile_dir.string(),
      "--app=" + launch.start_url,
      "--window-size=" + std::to_string(launch.width) + "," + std::to_string(launch.height),
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-sync",
      "--disable-extensions",
      "--disable-component-extensions-with-background-pages",
      "--disable-default-apps",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-client-side-phishing-detection",
      "--disable-domain-reliability",
      "--disable-features=Translate,MediaRouter",
      "--no-pings",
      "--hide-crash-restore-bubble",
      "--remote-debugging-pipe",
  };
  if (!launch.window_class.empty()) args.push_back("--class=" + launch.window_class);
  args.insert(args.end(), launch.extra.begin(), launch.extra.end());
  return args;
}

}  // namespace mavelo::platform::browser_app
