// The sharing half of the desktop host, driven over stdin for the randomized sharing
// simulation: the real LAN server and the six sharing commands of the command table, its
// state files in the folder given on the command line, and a clock the driver can move
// forward. One JSON request per line in, one JSON answer per line out:
//   {"id": 1, "commande": "tirer_mutations_wifi", "args": {}}
//   -> {"id": 1, "ok": true, "valeur": ...} or {"id": 1, "ok": false, "erreur": "..."}
// The extra command "avancer_horloge" {"ms": n} moves the server's clock n ms ahead.
// Usage: sharing_sim_host <state folder>. Ends when stdin closes; the driver may also kill it.
#include <atomic>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "asset_table.h"
#include "command_registry.h"
#include "lan_commands.h"
#include "sharing_state.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: sharing_sim_host <state folder>\n";
    return 2;
  }
  using mavelo::Json;
  auto ahead_ms = std::make_shared<std::atomic<std::int64_t>>(0);
  mavelo::lan::SharingServices services;
  services.now = [ahead_ms] { return mavelo::lan::system_now_ms() + ahead_ms->load(); };
  services.files = mavelo::lan::StateFiles(argv[1]);

  mavelo::CommandRegistry registry;
  auto sharing = std::make_shared<mavelo::lan::SharedHostState>();
  mavelo::lan::register_lan_commands(registry, sharing, mavelo::embedded_assets(), services);

  std::string line;
  while (std::getline(std::cin, line)) {
    Json answer;
    try {
      const Json request = Json::parse(line);
      answer["id"] = request.value("id", Json());
      const std::string command = request.value("commande", "");
      const Json args = request.value("args", Json::object());
      if (command == "avancer_horloge") {
        ahead_ms->fetch_add(args.value("ms", std::int64_t{0}));
        answer["ok"] = true;
        answer["valeur"] = nullptr;
      } else {
        const mavelo::CommandResult result = registry.invoke(command, args);
        answer["ok"] = result.ok;
        if (result.ok) {
          answer["valeur"] = result.value;
        } else {
          answer["erreur"] = result.error;
        }
      }
    } catch (const std::exception& e) {
      answer["ok"] = false;
      answer["erreur"] = e.what();
    }
    std::cout << answer.dump() << std::endl;
  }
  return 0;
}
