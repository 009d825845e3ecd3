// The address shown to the owner: the IPv4 address this machine uses towards the
// usual routers of a local network, found without sending any packet.
#pragma once

#include <string>
#include <string_view>

namespace mavelo::lan {

// Whether an address read from a probe may be shown: IPv4, not loopback (127.x),
// not "0.0.0.0", not link-local (169.254.x).
[[nodiscard]] bool usable_local_address(std::string_view ipv4);

// The first usable address over the probe list; "127.0.0.1" when none passes.
[[nodiscard]] std::string discover_local_address();

}  // namespace mavelo::lan
