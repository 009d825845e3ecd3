// The HTTPS side of the test server of the Windows build. OpenSSL has no Windows build
// here, so the test's server (a Windows program under wine) speaks plain HTTP, and this
// Linux program, started by it, stands in front of it as an HTTP proxy: each connection
// opens with "CONNECT host:443", is answered 200, then carries TLS with a certificate
// issued for the given host names by an authority made for this run; the plain bytes
// are relayed to the test's server at 127.0.0.1:<port>.
//
//   tls_tunnel <folder> <port of the test's server> <host>...
//
// Wine hands a Linux program none of a Windows program's pipes, so the two speak through
// files in <folder>, which the test made: the helper writes ca.pem there, then "address"
// holding its proxy port; it ends once a file "stop" appears (or the folder goes, or ten
// minutes have passed), and writes "stopped" when it no longer listens nor relays.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_certificates.h"

namespace {

std::atomic<bool> stopping{false};

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int connect_target(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {  // NOLINT
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads the proxy request up to its blank line; the client sends nothing more before
// the answer.
bool read_connect(int fd) {
  std::string head;
  std::array<char, 1024> buffer{};
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > 16384) return false;
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) return false;
    head.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return head.starts_with("CONNECT ");
}

void relay(SSL* ssl, int client, int target) {
  std::array<char, 16384> buffer{};
  while (!stopping) {
    if (SSL_pending(ssl) == 0) {
      std::array<pollfd, 2> fds{pollfd{client, POLLIN, 0}, pollfd{target, POLLIN, 0}};
      if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
      if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = ::recv(target, buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        if (SSL_write(ssl, buffer.data(), static_cast<int>(n)) <= 0) return;
      }
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    }
    const int n = SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0) {
      if (SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ) continue;
      return;
    }
    if (!send_all(target, buffer.data(), static_cast<std::size_t>(n))) return;
  }
}

void serve(SSL_CTX* ctx, int client, int target_port) {
  static constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";
  if (read_connect(client) && send_all(client, kEstablished.data(), kEstablished.size())) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) == 1) {
      const int target = connect_target(target_port);
      if (target >= 0) {
        relay(ssl, client, target);
        ::close(target);
      }
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
  }
  ::close(client);
}

}  // namespace

namespace fs = std::filesystem;

bool write_file(const fs::path& file, const std::string& text) {
  const fs::path partial = fs::path(file) += ".part";
  {
    std::ofstream out(partial);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  fs::rename(partial, file, error);
  return !error;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tls_tunnel <folder> <port> <host>...\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  const fs::path folder = argv[1];
  const int target_port = std::atoi(argv[2]);  // NOLINT(cert-err34-c): test tool
  const std::vector<std::string> hosts(argv + 3, argv + argc);
  try {
    mavelo::test::make_certificates_with_openssl(folder, hosts);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tls_tunnel: %s\n", e.what());
    return 1;
  }

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (ctx == nullptr ||
      SSL_CTX_use_certificate_chain_file(ctx, (folder / "server.pem").c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, (folder / "server.key").c_str(), SSL_FILETYPE_PEM) != 1 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||  // NOLINT
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||  // NOLINT
      !write_file(folder / "address", std::to_string(ntohs(addr.sin_port)) + "\n")) {
    std::fprintf(stderr, "tls_tunnel: cannot listen\n");
    return 1;
  }

  std::vector<std::thread> connections;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  std::error_code ignored;
  while (std::chrono::steady_clock::now() < give_up && !fs::exists(folder / "stop", ignored) &&
         fs::exists(folder, ignored)) {
    pollfd listening{listener, POLLIN, 0};
    if (::poll(&listening, 1, 50) <= 0) continue;
    const int client = ::accept(listener, nullptr, nullptr);
    if (client >= 0) connections.emplace_back(serve, ctx, client, target_port);
  }
  ::close(listener);
  stopping = true;
  for (auto& t : connections) t.join();
  SSL_CTX_free(ctx);
  write_file(folder / "stopped", "");
  return 0;
}
