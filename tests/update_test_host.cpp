// The desktop host for the end-to-end update checks: the real window and commands, but
// the update commands trust the test's certificate authority and reach the publisher's
// host on the test's local server, and the page also accepts the test's manifest key.
// Nothing is handed to a package installer; a package whose name holds "sans-installeur"
// is refused the way xdg-open refuses it on a desktop that has no program for packages.
#include <chrono>
#include <cstdlib>
#include <string>

#include "host_start.h"
#include "identity.h"
#include "open_external.h"
#include "paths.h"

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  mavelo::HostSeams seams;
  const std::string port = env("MAVELO_ESSAI_PORT");
  const std::string ca = env("MAVELO_ESSAI_CA");
  seams.update_environment = [port, ca](const std::shared_ptr<const mavelo::PageEvents>& events) {
    auto environment = mavelo::updates::platform_update_environment(events);
    const std::string host = mavelo::identity::kPublisherHost;
    environment.trust.ca_file = ca;
    environment.trust.connect_to = {"www." + host + ":443:127.0.0.1:" + port,
                                    host + ":443:127.0.0.1:" + port};
    environment.launch = [](const std::filesystem::path& package) {
      if (package.filename().string().find("sans-installeur") == std::string::npos) {
        return std::error_code();
      }
      return mavelo::platform::start_and_check({"sh", "-c", "exit 3"}, std::chrono::seconds(5));
    };
    return environment;
  };
  if (const std::string key = env("MAVELO_ESSAI_CLE"); !key.empty()) {
    seams.extra_update_keys = {key};
  }
  return mavelo::run_host(argc, argv, seams);
}
