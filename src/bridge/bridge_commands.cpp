/*
 * Registers two host commands the page calls by name: one decodes base64 content into a file under
 * the Documents folder and may open it, the other opens an allowed external link. Both handlers
 * capture one shared BridgeEnvironment, so the platform functions or the ones tests provide are
 * reached the same way. Every failure reaches the page as a CommandFailure text.
 */
#include "bridge_commands.h"

#include <memory>
#include <utility>

#include "base64_decode.h"
#include "error_text.h"
#include "external_link.h"
#include "local_file.h"
#include "open_external.h"
#include "paths.h"
#include "safe_name.h"
#include "utf8_text.h"

namespace mavelo::bridge {

namespace {

Json save_local_file(const BridgeEnvironment& env, const CommandArgs& args) {
  // Both names go through safe_name, so neither can hold a path separator or "..", and empty or
  // unusable ones become the defaults.
  const std::string folder = safe_name(args.text("dossierApp"), kDefaultFolderName);
  const std::string file_name = safe_name(args.text("nomFichier"), kDefaultFileName);
  const auto bytes = decode_base64(args.text("contenuBase64"));
  // The content is checked before any folder or file is created.
  if (!bytes) throw CommandFailure(std::string(kInvalidBase64));

  const auto path =
      write_local_file(env.documents_dir() / path_from_utf8(folder), file_name, *bytes);
  // The UTF-8 form of the path is what the page gets back and what the viewer is given.
  const std::string shown = utf8_from_path(path);
  if (args.boolean("ouvrirApres")) {
    // The file is saved: a viewer that cannot be started is not a failure.
    [[maybe_unused]] const auto ignored = env.open_external(shown);
  }
  return shown;
}

Json open_external_link(const BridgeEnvironment& env, const CommandArgs& args) {
  const std::string url = args.text("url");
  if (!is_allowed_external_link(url)) throw CommandFailure(std::string(kExternalLinkRefused));
  // A nonzero error_code becomes a failure whose text ends with the system's message.
  if (const auto ec = env.open_external(url)) {
    throw CommandFailure(std::string(kExternalOpenFailed) + platform::error_text(ec));
  }
  // A JSON null answer: the page only learns that the link was handed over.
  return nullptr;
}

}  // namespace

BridgeEnvironment platform_environment() {
  return {platform::documents_base_dir, platform::open_with_default_program};
}

void register_bridge_commands(CommandRegistry& registry, BridgeEnvironment environment) {
  // One shared copy serves both lambdas and lives as long as the registry keeps either of them.
  auto env = std::make_shared<const BridgeEnvironment>(std::move(environment));
  registry.add("enregistrer_fichier_local",
               {{"dossierApp", ArgType::Text},
                {"nomFichier", ArgType::Text},
                {"contenuBase64", ArgType::Text},
                {"ouvrirApres", ArgType::Boolean}},
               [env](const CommandArgs& args) { return save_local_file(*env, args); });
  registry.add("ouvrir_url_externe", {{"url", ArgType::Text}},
               [env](const CommandArgs& args) { return open_external_link(*env, args); });
}

}  // namespace mavelo::bridge
