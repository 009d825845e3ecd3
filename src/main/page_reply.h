// What the page receives when a command has finished: its result as JSON text, or its
// failure text. Both are valid UTF-8 whatever the command produced (a path under a
// folder with a Latin-1 name, an operating system message), so that answering the page
// can never fail.
#pragma once

#include <string>

#include "command_registry.h"

namespace mavelo {

struct PageReply {
  bool ok = false;
  std::string text;  // the result as JSON text when ok, otherwise the failure text
};

[[nodiscard]] PageReply page_reply(const CommandResult& result);

}  // namespace mavelo
