/*
 * Finds the address to show the owner by asking the platform which local IPv4 address it would use
 * toward each probe target in turn. It keeps the first result that passes usable_local_address and
 * falls back to kFallbackAddress otherwise.
 */
#include "local_address.h"

#include <array>

#include "sharing_state.h"
#include "sockets.h"

namespace mavelo::lan {

namespace {

struct Probe {
  const char* address;
  std::uint16_t port;
};

// The probes are tried in this order, so a private-network answer wins over the public one at the
// end.
constexpr std::array<Probe, 7> kProbes{{
    {"192.168.1.1", 80},
    {"192.168.0.1", 80},
    {"192.168.137.1", 80},
    {"192.168.43.1", 80},
    {"10.0.0.1", 80},
    {"172.16.0.1", 80},
    {"8.8.8.8", 80},
}};

}  // namespace

bool usable_local_address(std::string_view ipv4) {
  std::uint32_t host = 0;
  if (!platform::parse_ipv4(std::string(ipv4), host)) return false;
  // The checks take the first octet from the top byte of host and the second from the next byte.
  const auto first = static_cast<std::uint8_t>(host >> 24U);
  const auto second = static_cast<std::uint8_t>(host >> 16U);
  if (first == 127) return false;
  if (host == 0) return false;
  if (first == 169 && second == 254) return false;
  return true;
}

std::string discover_local_address() {
  for (const Probe& probe : kProbes) {
    std::string address = platform::local_address_toward(probe.address, probe.port);
    if (!address.empty() && usable_local_address(address)) return address;
  }
  return std::string(kFallbackAddress);
}

}  // namespace mavelo::lan
