// What the host runs in the browser window's page: the start script that gives the page
// the same `window.__MAVELO_HOST__` as every desktop window, the call the page makes
// through the protocol binding, and the expressions that settle a call or raise an event.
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

// The expression that raises a host event in the page.
[[nodiscard]] std::string event_expression(const std::string& name, const Json& detail);

}  // namespace mavelo::platform::browser_app
