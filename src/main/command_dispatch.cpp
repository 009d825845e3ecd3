/*
 * Runs one command the page requested, either on the calling thread or on the worker pool,
 * depending on the command's declared execution.
 */
#include "command_dispatch.h"

#include <utility>

namespace mavelo {

std::optional<CommandResult> dispatch_command(const CommandRegistry& commands, WorkerPool& workers,
                                              std::string_view name, const Json& args,
                                              std::function<void(const CommandResult&)> later) {
  const CommandRegistry::Command* command = commands.find(name);
  if (command == nullptr) return commands.invoke(name, args);  // the shell's own refusal
  if (auto error = CommandRegistry::check_args(*command, args)) {
    return CommandResult{false, nullptr, *error, true};
  }
  if (command->execution == Execution::Immediate) return CommandRegistry::run(*command, args);
  // args is copied into the task, but command points into the registry's map, so the registry must
  // outlive every task still queued or running.
  workers.submit(
      [command, args, later = std::move(later)] { later(CommandRegistry::run(*command, args)); });
  return std::nullopt;
}

}  // namespace mavelo
