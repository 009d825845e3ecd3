// The table of named commands the UI may invoke, with their argument checks.
// Arguments arrive as one JSON object; a result is any JSON value (null for none).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mavelo {

using Json = nlohmann::json;

// Thrown by a command for an expected failure; its text is what the UI receives.
class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ArgType { Text, Integer, Boolean };

struct ArgSpec {
  std::string name;
  ArgType type = ArgType::Text;
  std::int64_t min = INT64_MIN;  // integers only
  std::int64_t max = INT64_MAX;
};

// Where a command runs: on the thread that receives the call, or on the worker pool.
enum class Execution { Immediate, Background };

// Checked access to a call's arguments (only declared arguments are reachable).
class CommandArgs {
 public:
  explicit CommandArgs(const Json& args) : args_(args) {}
  [[nodiscard]] std::string text(const std::string& name) const;
  [[nodiscard]] std::int64_t integer(const std::string& name) const;
  [[nodiscard]] bool boolean(const std::string& name) const;

 private:
  const Json& args_;
};

struct CommandResult {
  bool ok = false;
  Json value;                // when ok
  std::string error;         // when not ok: the rejection reason given to the page
  bool shell_error = false;  // the failure came from the dispatch layer, not the command
};

class CommandRegistry {
 public:
  using Handler = std::function<Json(const CommandArgs&)>;

  struct Command {
    std::string name;
    std::vector<ArgSpec> args;
    Handler handler;
    Execution execution = Execution::Immediate;
  };

  // Registering the same name twice is a programming error.
  void add(std::string name, std::vector<ArgSpec> args, Handler handler,
           Execution execution = Execution::Immediate);

  [[nodiscard]] const Command* find(std::string_view name) const;
  [[nodiscard]] std::size_t size() const { return commands_.size(); }

  // Checks the arguments; returns the shell's error text when they do not fit.
  [[nodiscard]] static std::optional<std::string> check_args(const Command& command,
                                                             const Json& args);

  // Looks the command up, checks its arguments and runs it on the calling thread.
  // Never throws: every failure becomes a result with `ok` false.
  [[nodiscard]] CommandResult invoke(std::string_view name, const Json& args) const;

  // Runs an already found and checked command.
  [[nodiscard]] static CommandResult run(const Command& command, const Json& args);

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace mavelo
