// A host built without the update commands (the Windows build, until its download client
// exists): the page's update calls get the shell's refusal of an unknown command, and
// nothing is downloaded or handed to an installer.
#include <memory>

#include "update_commands.h"

namespace mavelo::updates {

UpdateEnvironment platform_update_environment(const std::shared_ptr<const PageEvents>& /*events*/) {
  return {};  // no download folder: nothing to tidy at start
}

void remove_stale_downloads(const std::filesystem::path& /*folder*/,
                            const platform::InstallerKind& /*kind*/,
                            std::string_view /*running_version*/) {}

void register_update_commands(CommandRegistry& /*registry*/, UpdateEnvironment /*environment*/) {}

}  // namespace mavelo::updates
