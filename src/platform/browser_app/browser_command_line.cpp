/*
 * Builds the browser's launch strings: a percent-encoded file URL for the local waiting page, that
 * page's HTML, the host part of an origin, and the argument list of a BrowserLaunch. The fixed
 * flags come first, then the optional host mapping and window class, then the platform's extra
 * arguments, in that order.
 */
#include "browser_command_line.h"

#include "utf8_text.h"

namespace mavelo::platform::browser_app {

std::string file_url(std::string_view generic_path) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string url = "file://";
  if (generic_path.empty() || generic_path.front() != '/') url.push_back('/');
  for (const char ch : generic_path) {
    const auto c = static_cast<unsigned char>(ch);
    // ':' stays plain so a drive letter survives; every other byte is encoded on its own, so each
    // byte of a multi-byte character is encoded separately: "é" becomes "%C3%A9".
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/' || c == ':';
    if (plain) {
      url.push_back(ch);
    } else {
      url.push_back('%');
      // The high and low nibbles index kHex, so a space (0x20) becomes "%20".
      url.push_back(kHex[c >> 4U]);
      url.push_back(kHex[c & 15U]);
    }
  }
  return url;
}

std::string waiting_page(const std::string& title) {
  // The title appears twice, as the document title and in the loading message.
  return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body style=\"font-family:sans-serif;color:#555\">"
         "<p>Chargement de " +
         title + "...</p></body></html>";
}

std::string origin_host(std::string_view origin) {
  if (const auto scheme = origin.find("://"); scheme != std::string_view::npos) {
    origin.remove_prefix(scheme + 3);
  }
  return std::string(origin.substr(0, origin.find_first_of(":/")));
}

std::vector<std::string> browser_arguments(const BrowserLaunch& launch) {
  std::vector<std::string> args{
      "--user-data-dir=" + utf8_from_path(launch.profile_dir),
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
  if (!launch.private_host.empty()) {
    // Resolves the private host to nothing, so requests for it fail in the browser rather than
    // going to a name server.
    args.push_back("--host-resolver-rules=MAP " + launch.private_host + " ~NOTFOUND");
  }
  if (!launch.window_class.empty()) args.push_back("--class=" + launch.window_class);
  // Platform arguments go last, after every common flag.
  args.insert(args.end(), launch.extra.begin(), launch.extra.end());
  return args;
}

}  // namespace mavelo::platform::browser_app
