// How a window runs a command the page asked for: the same for every window, whatever
// carries the call and its answer.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "command_registry.h"
#include "worker_pool.h"

namespace mavelo {

// Looks the command up and checks its arguments. An unknown command, arguments that do not
// fit and an immediate command give their result at once, as the return value. A background
// command is handed to the pool and nullopt returned; `later` then receives its result, on
// the worker's thread (the window takes it back to its own thread if it needs to).
[[nodiscard]] std::optional<CommandResult> dispatch_command(
    const CommandRegistry& commands, WorkerPool& workers, std::string_view name, const Json& args,
    std::function<void(const CommandResult&)> later);

}  // namespace mavelo
