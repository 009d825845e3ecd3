// The bridge commands as the page calls them, over the real Documents folder lookup and
// an opener that only records what it was given.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridge_commands.h"
#include "paths.h"

namespace mavelo::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real Documents folder lookup, with an opener that only records what it was given.
struct BridgeFixture {
  std::vector<std::string> opened;
  std::error_code open_result;
  CommandRegistry registry;

  BridgeFixture() {
    bridge::register_bridge_commands(
        registry, {platform::documents_base_dir, [this](const std::string& target) {
                     opened.push_back(target);
                     return open_result;
                   }});
  }

  CommandResult save(const std::string& name, const std::string& base64, bool open = false) {
    return registry.invoke("enregistrer_fichier_local", {{"dossierApp", "MAVELO Civora Pro"},
                                                         {"nomFichier", name},
                                                         {"contenuBase64", base64},
                                                         {"ouvrirApres", open}});
  }
  CommandResult open_link(const std::string& url) {
    return registry.invoke("ouvrir_url_externe", {{"url", url}});
  }
};

}  // namespace mavelo::testing
