/*
 * Keeps commands in a name-ordered map and checks each call against its declared argument specs
 * before running the handler. check_args reports the first missing or mistyped argument, and run
 * turns handler exceptions into failed results. invoke chains lookup, checking and running; only
 * failures from lookup and checking set shell_error.
 */
#include "command_registry.h"

#include <utility>

namespace mavelo {

namespace {

std::string type_name(ArgType type) {
  switch (type) {
    case ArgType::Text: return "a string";
    case ArgType::Integer: return "an integer";
    case ArgType::Boolean: return "a boolean";
  }
  // Reached only for a value outside the enum.
  return "a value";
}

// Non-negative JSON integers are held as unsigned, so they are compared in unsigned form: with min
// 1 and max 10, both 0 and 11 fail. A negative max admits no unsigned value, a min of zero or
// below sets no lower bound, and a float such as 3.0 never counts as an integer.
bool has_type(const Json& value, const ArgSpec& arg) {
  switch (arg.type) {
    case ArgType::Text: return value.is_string();
    case ArgType::Boolean: return value.is_boolean();
    case ArgType::Integer: {
      if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return arg.max >= 0 && v <= static_cast<std::uint64_t>(arg.max) &&
               (arg.min <= 0 || v >= static_cast<std::uint64_t>(arg.min));
      }
      if (!value.is_number_integer()) return false;
      const auto v = value.get<std::int64_t>();
      return v >= arg.min && v <= arg.max;
    }
  }
  return false;
}

}  // namespace

std::string CommandArgs::text(const std::string& name) const {
  // at throws when the key is absent and get throws when the type differs; run catches both as
  // std::exception.
  return args_.at(name).get<std::string>();
}

std::int64_t CommandArgs::integer(const std::string& name) const {
  return args_.at(name).get<std::int64_t>();
}

bool CommandArgs::boolean(const std::string& name) const {
  return args_.at(name).get<bool>();
}

void CommandRegistry::add(std::string name, std::vector<ArgSpec> args, Handler handler,
                          Execution execution) {
  // A duplicate throws before anything is stored, so the first registration stays in place.
  if (commands_.count(name) != 0) throw std::logic_error("command registered twice: " + name);
  Command command{name, std::move(args), std::move(handler), execution};
  commands_.emplace(std::move(name), std::move(command));
}

const CommandRegistry::Command* CommandRegistry::find(std::string_view name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::optional<std::string> CommandRegistry::check_args(const Command& command, const Json& args) {
  // A command with no declared arguments accepts any value, even a non-object, and extra keys are
  // never rejected.
  if (!command.args.empty() && !args.is_object()) {
    return "invalid args for command " + command.name + ": expected an object";
  }
  for (const auto& arg : command.args) {
    const auto it = args.find(arg.name);
    // An explicit null counts as missing.
    if (it == args.end() || it->is_null()) {
      return "invalid args `" + arg.name + "` for command `" + command.name + "`: command " +
             command.name + " missing required key " + arg.name;
    }
    if (!has_type(*it, arg)) {
      return "invalid args `" + arg.name + "` for command `" + command.name + "`: expected " +
             type_name(arg.type);
    }
  }
  return std::nullopt;
}

CommandResult CommandRegistry::run(const Command& command, const Json& args) {
  try {
    Json value = command.handler(CommandArgs(args));
    return CommandResult{true, std::move(value), {}, false};
  } catch (const CommandFailure& failure) {
    return CommandResult{false, nullptr, failure.what(), false};
  } catch (const std::exception& e) {
    return CommandResult{false, nullptr, e.what(), false};
  }
}

CommandResult CommandRegistry::invoke(std::string_view name, const Json& args) const {
  const Command* command = find(name);
  if (command == nullptr) {
    return CommandResult{false, nullptr, "command " + std::string(name) + " not found", true};
  }
  if (auto error = check_args(*command, args)) {
    return CommandResult{false, nullptr, std::move(*error), true};
  }
  return run(*command, args);
}

}  // namespace mavelo
