// A small HTTPS server for tests, on 127.0.0.1 with a certificate issued by a
// certificate authority made for the test run (OpenSSL command line). Each request is
// answered by the test's handler; a "slow" answer announces its length and then
// trickles its body until the client gives up or the server stops.
#pragma once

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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// A certificate authority and a server certificate for the given host names, written
// into `folder`: ca.pem, server.pem, server.key.
inline void make_test_certificates(const std::filesystem::path& folder,
                                   const std::vector<std::string>& hosts) {
  std::filesystem::create_directories(folder);
  std::string names;
  for (const auto& host : hosts) names += (names.empty() ? "DNS:" : ",DNS:") + host;
  std::ofstream(folder / "ext.cnf") << "subjectAltName=" << names << "\n";
  const std::string d = folder.string();
  const std::string script =
      "cd '" + d + "' && " +
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
      "-subj '/CN=Autorite de test' -keyout ca.key -out ca.pem && "
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
      "-subj '/CN=" +
      hosts.front() +
      "' -keyout server.key -out server.csr && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
      "-extfile ext.cnf -out server.pem";
  if (std::system((script + " >/dev/null 2>&1").c_str()) != 0) {  // NOLINT(cert-env33-c)
    throw std::runtime_error("test certificates could not be made");
  }
}

class HttpsTestServer {
 public:
  using Handler = std::function<TestAnswer(const std::string& path)>;

  HttpsTestServer(const std::filesystem::path& certificates, Handler handler)
      : handler_(std::move(handler)) {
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
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||  // NOLINT
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {  // NOLINT
      throw std::runtime_error("test server socket");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  ~HttpsTestServer() {
    stopping_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }

  [[nodiscard]] int port() const { return port_; }

  [[nodiscard]] std::vector<SeenRequest> seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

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
        seen_.push_back({path, head.substr(0, head.find("\r\n\r\n"))});
      }
      answer(ssl, handler_(path));
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(fd);
  }

  void answer(SSL* ssl, const TestAnswer& a) {
    const std::size_t announced = a.slow ? a.body.size() * 1000 : a.body.size();
    std::string out = "HTTP/1.1 " + std::to_string(a.status) +
                      " Test\r\nContent-Length: " + std::to_string(announced) +
                      "\r\nConnection: close\r\n";
    for (const auto& h : a.headers) out += h + "\r\n";
    out += "\r\n";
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
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

}  // namespace mavelo::test
