// What the host runs in the browser window's page: the start script that carries the
// page's calls through the protocol binding, the call as it arrives, and the expression
// that settles it. The host object and host events are every window's (page_host_script.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_registry.h"
#include "page_reply.h"

namespace mavelo::platform::browser_app {

// Name of the protocol binding the start script calls.
inline constexpr std::string_view kBindingName = "__maveloHostCall";

// The start script, with this build's platform and the extra manifest keys of a test
// host when there are any.
// `quiet_print`: an automated run, where a print request must return at once.
[[nodiscard]] std::string start_script(const std::vector<std::string>& extra_update_keys,
                                       bool quiet_print);

struct PageCall {
  std::uint64_t id = 0;  // the page's number for the call, echoed in the reply
  std::string command;
  Json args;
};

// The binding's payload; nullopt when it is not a well-formed call.
[[nodiscard]] std::optional<PageCall> parse_page_call(std::string_view payload);

// The expression that resolves (or rejects with the failure text) the page's call.
[[nodiscard]] std::string reply_expression(std::uint64_t id, const PageReply& reply);

}  // namespace mavelo::platform::browser_app
