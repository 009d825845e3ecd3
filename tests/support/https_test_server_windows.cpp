// The test server on Windows: plain HTTP in this process, behind the Linux helper
// tls_tunnel (started through wine, which runs Linux programs too), which clients reach
// as their HTTP proxy and which adds the TLS layer with a certificate of an authority it
// makes for the test.
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "https_test_server.h"
#include "sockets.h"
#include "wide_text.h"

namespace mavelo::test {

namespace {

namespace p = platform;

bool wait_for(p::Socket socket, unsigned want, const std::atomic<bool>& stopping) {
  while (!stopping) {
    std::array<p::PollItem, 1> items{p::PollItem{socket, want, false}};
    if (p::wait_ready(items, 50) && items[0].ready) return true;
  }
  return false;
}

bool send_all(p::Socket socket, std::string_view bytes, const std::atomic<bool>& stopping) {
  while (!bytes.empty()) {
    const p::IoResult r = p::send_some(socket, bytes);
    if (r.status == p::IoStatus::Done) {
      bytes.remove_prefix(r.bytes);
    } else if (r.status != p::IoStatus::WouldBlock || !wait_for(socket, p::kWantWrite, stopping)) {
      return false;
    }
  }
  return true;
}

// The helper's path as wine sees it: Linux's root is the drive Z:.
std::wstring tunnel_program() {
  std::wstring path = L"Z:" + p::wide_from_utf8(MAVELO_TLS_TUNNEL);
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

void make_test_certificates(const std::filesystem::path& folder,
                            const std::vector<std::string>& hosts) {
  // The helper makes the certificates each time it starts; the names are kept for it.
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / "hosts");
  for (const auto& host : hosts) out << host << "\n";
}

class HttpsTestServer::Impl {
 public:
  Impl(const std::filesystem::path& certificates, Handler handler) : handler_(std::move(handler)) {
    std::error_code error;
    listener_ = p::listen_tcp(0, error);
    const std::uint16_t port = listener_ == p::kNoSocket ? 0 : p::bound_port(listener_, error);
    if (error) throw std::runtime_error("test server socket: " + error.message());
    acceptor_ = std::thread([this] { accept_loop(); });
    try {
      start_tunnel(port, certificate_hosts(certificates));
    } catch (...) {
      stop_serving();
      throw;
    }
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  ~Impl() {
    // The helper stops listening and relaying, then says so.
    std::ofstream(folder_ / "stop") << "";
    wait_for_file(folder_ / "stopped", std::chrono::seconds(10));
    stop_serving();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  [[nodiscard]] updates::HttpsTrust trust() const { return trust_; }

  [[nodiscard]] std::vector<SeenRequest> seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  static bool wait_for_file(const std::filesystem::path& file, std::chrono::seconds patience) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    std::error_code ignored;
    while (!std::filesystem::exists(file, ignored)) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  void start_tunnel(std::uint16_t port, const std::vector<std::string>& hosts) {
    // Files in Linux's /tmp, which both sides name: Z:\tmp here, /tmp there.
    static std::atomic<unsigned> count{0};
    const std::string name =
        "mavelo-tunnel-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++count);
    folder_ = std::filesystem::path(L"Z:\\tmp") / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);

    std::wstring line = L"\"" + tunnel_program() + L"\" /tmp/" + p::wide_from_utf8(name) + L" " +
                        std::to_wstring(port);
    for (const auto& host : hosts) line += L" " + p::wide_from_utf8(host);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
      throw std::runtime_error("tls_tunnel could not be started");
    }
    // Wine gives no usable handle of a Linux process: its files say how it goes.
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    if (!wait_for_file(folder_ / "address", std::chrono::seconds(30))) {
      throw std::runtime_error("tls_tunnel gave no address");
    }
    std::string proxy_port;
    std::ifstream(folder_ / "address") >> proxy_port;
    trust_.proxy = "127.0.0.1:" + proxy_port;
    trust_.ca_file = folder_ / "ca.pem";
  }

  void stop_serving() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& t : connections_) t.join();
    p::close_socket(listener_);
  }

  void accept_loop() {
    while (!stopping_) {
      if (!wait_for(listener_, p::kWantRead, stopping_)) return;
      p::IoStatus status = p::IoStatus::Failed;
      std::string peer;
      const p::Socket client = p::accept_connection(listener_, status, peer);
      if (client == p::kNoSocket) continue;
      connections_.emplace_back([this, client] { serve(client); });
    }
  }

  void serve(p::Socket client) {
    std::string head;
    std::array<char, 4096> buffer{};
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      const p::IoResult r = p::receive_some(client, buffer);
      if (r.status == p::IoStatus::Done) {
        head.append(buffer.data(), r.bytes);
      } else if (r.status != p::IoStatus::WouldBlock ||
                 !wait_for(client, p::kWantRead, stopping_)) {
        break;
      }
    }
    const auto first_space = head.find(' ');
    const auto second_space = head.find(' ', first_space + 1);
    std::string path = first_space == std::string::npos
                           ? std::string()
                           : head.substr(first_space + 1, second_space - first_space - 1);
    // WinHTTP names the whole address in the request line when it goes through a proxy,
    // even inside the tunnel (a form every HTTP/1.1 server takes): the path is what follows
    // the host.
    if (path.starts_with("https://")) {
      const auto slash = path.find('/', std::string_view("https://").size());
      path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    if (!path.empty()) {
      {
        const std::lock_guard lock(mutex_);
        seen_.push_back({path, head.substr(0, head.find("\r\n\r\n"))});
      }
      const TestAnswer a = handler_(path);
      if (!a.slow) {
        static_cast<void>(send_all(client, answer_head(a) + a.body, stopping_));
      } else if (send_all(client, answer_head(a), stopping_)) {
        while (!stopping_ && send_all(client, a.body, stopping_)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
      }
    }
    // Closed only once the client has read the answer and hung up: a close with the answer
    // still queued may lose its end under wine.
    p::stop_sending(client);
    for (;;) {
      const p::IoResult r = p::receive_some(client, buffer);
      if (r.status == p::IoStatus::Done) continue;
      if (r.status != p::IoStatus::WouldBlock || !wait_for(client, p::kWantRead, stopping_)) break;
    }
    p::close_socket(client);
  }

  Handler handler_;
  updates::HttpsTrust trust_;
  p::Socket listener_ = p::kNoSocket;
  std::filesystem::path folder_;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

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
