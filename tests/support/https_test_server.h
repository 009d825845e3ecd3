// A small HTTPS server for tests on this machine, presenting a certificate issued by a
// certificate authority made for the test run for the host names the test gives. Each
// request is answered by the test's handler; a "slow" answer announces its length and
// then trickles its body until the client gives up or the server stops.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "https_client.h"

namespace mavelo::test {

struct TestAnswer {
  int status = 200;
  std::string body;
  std::vector<std::string> headers;  // extra header lines, e.g. "Location: /x"
  bool slow = false;
};

struct SeenRequest {
  std::string path;
  std::string head;  // request line and headers
};

// Prepares `folder` for servers presenting certificates for `hosts` (port 443 of each).
void make_test_certificates(const std::filesystem::path& folder,
                            const std::vector<std::string>& hosts);

class HttpsTestServer {
 public:
  using Handler = std::function<TestAnswer(const std::string& path)>;

  HttpsTestServer(const std::filesystem::path& certificates, Handler handler);
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;
  ~HttpsTestServer();

  // What a client needs to reach this server under the certificates' host names and to
  // trust it: the test's authority and a route to this server.
  [[nodiscard]] updates::HttpsTrust trust() const;

  [[nodiscard]] std::vector<SeenRequest> seen() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The answer's status line and headers, as both servers send them.
[[nodiscard]] std::string answer_head(const TestAnswer& answer);

// The host names `make_test_certificates` recorded in `folder`.
[[nodiscard]] std::vector<std::string> certificate_hosts(const std::filesystem::path& folder);

}  // namespace mavelo::test
