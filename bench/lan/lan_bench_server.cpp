// Runs the sharing server on loopback for the benchmark: the embedded UI, a snapshot
// with N records, and one signed-in collaborator whose token is printed on stdout.
// Usage: lan_bench_server <port> <records> [--state]; stops when stdin closes. With --state
// the sessions are kept in the application's own data folder, as the desktop host keeps them.
#include <iostream>
#include <memory>
#include <string>

#include "lan_server.h"
#include "paths.h"
#include "request_router.h"
#include "sharing_operations.h"

int main(int argc, char** argv) {
  using namespace mavelo::lan;
  if (argc < 3) {
    std::cerr << "usage: lan_bench_server <port> <records>\n";
    return 2;
  }
  const int port = std::stoi(argv[1]);
  const int records = std::stoi(argv[2]);

  Json snapshot = Json::parse(R"({
    "structure": {"nomOrganisme": "Banc d'essai"},
    "comptes": [{"id": "c1", "identifiant": "banc", "role": "gestionnaire", "actif": true,
                 "sel_hex": "00", "pin_hash_hex": "p"}]})");
  Json actes = Json::array();
  for (int i = 0; i < records; ++i) {
    actes.push_back({{"id", "acte-" + std::to_string(i)},
                     {"op_uuid", "op-" + std::to_string(i)},
                     {"version_enregistrement", 1},
                     {"cree_le", "2026-01-31T08:05:09.042Z"},
                     {"modifie_le", "2026-01-31T08:05:09.042Z"},
                     {"est_formation", false},
                     {"est_exemple", false},
                     {"numero_acte", "ACT-" + std::to_string(100000 + i)},
                     {"demandeur", "Habitant du quartier numéro " + std::to_string(i)},
                     {"objet", "Certificat de résidence"},
                     {"montant", 2500}});
  }
  snapshot["tables"] = {{"actes_administratifs", actes}};

  auto shared = std::make_shared<SharedHostState>();
  SharingServices services;  // system clock and random tokens; no state files unless asked
  if (argc > 3 && std::string(argv[3]) == "--state") {
    services.files = StateFiles(mavelo::platform::app_data_dir());
  }
  LanServer server(shared, mavelo::embedded_assets(), services);
  const Json status = Json::parse(server.start(port, snapshot.dump()));

  HttpRequest login;
  login.method = "POST";
  login.path = "/api/wifi/login";
  login.body = R"({"identifiant":"banc","pin_hash_hex":"p"})";
  const std::string token =
      Json::parse(serve_request(*shared, services, mavelo::embedded_assets(), login).body)
          .value("token", "");
  std::cout << status["port"] << ' ' << token << std::endl;

  std::string line;
  while (std::getline(std::cin, line)) {
  }
  server.stop();
  return 0;
}
