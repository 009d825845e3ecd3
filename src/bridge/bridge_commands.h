// The host commands behind the page's file saving and link opening.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "command_registry.h"

namespace mavelo::bridge {

inline constexpr std::string_view kInvalidBase64 = "Caractère base64 invalide";
inline constexpr std::string_view kExternalOpenFailed = "Ouverture externe impossible : ";
inline constexpr std::string_view kDefaultFolderName = "MAVELO";
inline constexpr std::string_view kDefaultFileName = "document-mavelo.pdf";

// What the commands need from the platform; tests replace both.
struct BridgeEnvironment {
  std::function<std::filesystem::path()> documents_dir;
  std::function<std::error_code(const std::string&)> open_external;
};

// The Documents folder and the user's default program, as the platform gives them.
[[nodiscard]] BridgeEnvironment platform_environment();

// Registers `enregistrer_fichier_local` and `ouvrir_url_externe`.
void register_bridge_commands(CommandRegistry& registry,
                              BridgeEnvironment environment = platform_environment());

}  // namespace mavelo::bridge
