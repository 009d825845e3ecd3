// The HTTPS requests of the update commands: HTTPS only (redirects included), redirects
// followed, a total time limit, bounded sizes, the system's certificate store unless a test
// hands its own authority. Each platform makes the transfer itself (`https_transfer.h`).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace mavelo::updates {

// Who the client trusts and where it connects. The default is the system's store and
// ordinary name resolution; tests give their own authority and route the publisher's
// host to a local server.
struct HttpsTrust {
  std::filesystem::path ca_file;  // empty: the system's certificate store
  // Connections to a host and port made to another address and port instead, each
  // "host:port:addr:port" (a client that cannot honour them refuses the request).
  std::vector<std::string> connect_to;
  // An HTTP proxy, "127.0.0.1:port", through which every request is tunnelled (CONNECT);
  // empty: the system's own proxy settings.
  std::string proxy;
};

struct RequestOptions {
  std::chrono::seconds time_limit{12};
  std::string user_agent;
  std::vector<std::string> headers;
  bool fail_on_http_error = false;
  std::uint64_t max_bytes = 0;
  // Once a stop is requested the transfer is abandoned (within about a second).
  std::stop_token stop;
};

struct TextAnswer {
  bool transferred = false;  // false: no complete HTTP answer, see `error`
  int status = 0;
  std::string body;
  std::string error;
};

// Bytes received so far, and the total announced by the server (0 when unknown).
using ProgressFn = std::function<void(std::uint64_t received, std::uint64_t total)>;

struct DownloadAnswer {
  bool transferred = false;
  std::string error;
};

[[nodiscard]] TextAnswer fetch_text(const std::string& url, const RequestOptions& options,
                                    const HttpsTrust& trust);

// Writes the answer's body into `target` (created or replaced). The caller removes the
// file when the transfer failed.
[[nodiscard]] DownloadAnswer download_to_file(const std::string& url,
                                              const std::filesystem::path& target,
                                              const RequestOptions& options,
                                              const HttpsTrust& trust, const ProgressFn& progress);

}  // namespace mavelo::updates
