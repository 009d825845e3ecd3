// The test server on Linux: OpenSSL in this process, on 127.0.0.1; clients reach it
// under the certificates' host names through libcurl's CONNECT_TO routes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "https_test_server.h"
#include "test_certificates.h"

namespace mavelo::test {

// Besides ca.pem, server.pem and server.key, leaves the host names one per line in a file named
// hosts in the same folder.
void make_test_certificates(const std::filesystem::path& folder,
                            const std::vector<std::string>& hosts) {
  make_certificates_with_openssl(folder, hosts);
  std::ofstream out(folder / "hosts");
  for (const auto& host : hosts) out << host << "\n";
}

// Owns the OpenSSL context, the loopback listener and every thread. One thread accepts
// connections, and each connection gets its own thread that serves a single request. Requests are
// recorded into seen_ under mutex_.
class HttpsTestServer::Impl {
 public:
  // The certificate and key must load before any socket is made, and either failure throws.
  // Binding port 0 lets the system pick a free port, which getsockname then reports.
  Impl(const std::filesystem::path& certificates, Handler handler)
      : handler_(std::move(handler)), certificates_(certificates) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (ctx_ == nullptr ||
        SSL_CTX_use_certificate_chain_file(ctx_, (certificates / "server.pem").c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, (certificates / "server.key").c_str(),
                                    SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("test server certificate");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Loopback only, with the port left 0: getsockname fills in the chosen one, e.g. 41873, turned
    // into host order by ntohs below.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||  // NOLINT
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {  // NOLINT
      throw std::runtime_error("test server socket");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, once listener_, ctx_ and port_ are set, since accept_loop and serve read them.
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // stopping_ ends the accept loop within one 50 ms poll, after which connections_ no longer grows
  // and can be joined. A slow answer notices stopping_ within one 200 ms pause. The socket and
  // context are freed only once every thread using them has ended.
  ~Impl() {
    stopping_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }

  [[nodiscard]] updates::HttpsTrust trust() const {
    updates::HttpsTrust trust;
    trust.ca_file = certificates_ / "ca.pem";
    for (const auto& host : certificate_hosts(certificates_)) {
      trust.connect_to.push_back(host + ":443:127.0.0.1:" + std::to_string(port_));
    }
    return trust;
  }

  // Returns a copy made under the lock, so callers can read it while serve threads still append.
  [[nodiscard]] std::vector<SeenRequest> seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  // Polls with a 50 ms limit instead of blocking in accept, so stopping_ is checked at least that
  // often. A timeout, poll error or failed accept just goes round again.
  void accept_loop() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  // After a successful handshake, reads until the blank line ending the head, 64 KiB, or the peer
  // stops; a body is not read. The path lies between the first two spaces, e.g. "GET /v/1.json
  // HTTP/1.1" gives "/v/1.json", and with no space it is empty. A failed handshake records
  // nothing, but shutdown, free and close run either way.
  void serve(int fd) {
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      const auto first_space = head.find(' ');
      const auto second_space = head.find(' ', first_space + 1);
      const std::string path = first_space == std::string::npos
                                   ? std::string()
                                   : head.substr(first_space + 1, second_space - first_space - 1);
      {
        const std::lock_guard lock(mutex_);
        // The stored head stops before the blank line; if none arrived, find gives npos and all
        // the text read is kept.
        seen_.push_back({path, head.substr(0, head.find("\r\n\r\n"))});
      }
      answer(ssl, handler_(path));
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(fd);
  }

  // A normal answer goes out as one write of head plus body. A slow answer sends the head, then
  // repeats the body every 200 ms until stopping_ or a failed write, such as after the client hung
  // up; with SIGPIPE ignored, that is a failed write rather than an ended process.
  void answer(SSL* ssl, const TestAnswer& a) {
    std::string out = answer_head(a);
    if (!a.slow) {
      out += a.body;
      SSL_write(ssl, out.data(), static_cast<int>(out.size()));
      return;
    }
    SSL_write(ssl, out.data(), static_cast<int>(out.size()));
    while (!stopping_) {
      if (SSL_write(ssl, a.body.data(), static_cast<int>(a.body.size())) <= 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  Handler handler_;
  std::filesystem::path certificates_;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  // Set by the destructor, read by the acceptor and serve threads, hence atomic.
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  // Mutable so the const seen() can lock it; guards seen_ only.
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// The public class forwards every call to Impl.
HttpsTestServer::HttpsTestServer(const std::filesystem::path& certificates, Handler handler)
    : impl_(std::make_unique<Impl>(certificates, std::move(handler))) {}

HttpsTestServer::~HttpsTestServer() = default;

updates::HttpsTrust HttpsTestServer::trust() const {
  return impl_->trust();
}

std::vector<SeenRequest> HttpsTestServer::seen() const {
  return impl_->seen();
}

}  // namespace mavelo::test
