#include "local_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "sharing_state.h"

namespace mavelo::lan {

namespace {

struct Probe {
  const char* address;
  std::uint16_t port;
};

constexpr std::array<Probe, 7> kProbes{{
    {"192.168.1.1", 80},
    {"192.168.0.1", 80},
    {"192.168.137.1", 80},
    {"192.168.43.1", 80},
    {"10.0.0.1", 80},
    {"172.16.0.1", 80},
    {"8.8.8.8", 80},
}};

// The local address a UDP socket connected to `probe` would use; empty on failure.
std::string probe_local_address(const Probe& probe) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  std::string result;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(probe.port);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  std::array<char, INET_ADDRSTRLEN> text{};
  // Connecting a UDP socket only picks a route and a source address: nothing is sent.
  if (::inet_pton(AF_INET, probe.address, &target.sin_addr) == 1 &&
      ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
      local.sin_family == AF_INET &&
      ::inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size()) != nullptr) {
    result = text.data();
  }
  ::close(fd);
  return result;
}

}  // namespace

bool usable_local_address(std::string_view ipv4) {
  in_addr parsed{};
  const std::string text(ipv4);
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  const std::uint32_t host = ntohl(parsed.s_addr);
  const auto first = static_cast<std::uint8_t>(host >> 24U);
  const auto second = static_cast<std::uint8_t>(host >> 16U);
  if (first == 127) return false;
  if (host == 0) return false;
  if (first == 169 && second == 254) return false;
  return true;
}

std::string discover_local_address() {
  for (const Probe& probe : kProbes) {
    std::string address = probe_local_address(probe);
    if (!address.empty() && usable_local_address(address)) return address;
  }
  return std::string(kFallbackAddress);
}

}  // namespace mavelo::lan
