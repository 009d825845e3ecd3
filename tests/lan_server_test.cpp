// The sharing server over real sockets on 127.0.0.1: start and stop, raw requests and
// the exact responses, reading limits, several clients at once, and a restart.
#include "lan_server.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_registry.h"
#include "request_assembly.h"
#include "sharing_operations.h"
#include "support/asset_fixture.h"
#include "support/test_socket.h"

namespace mavelo::lan {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kStart = 1'769'846'709'042;

using TableFixture = testing::AssetFixture;
using testing::close_test_socket;
using testing::connect_to;
using testing::free_port;
using testing::listen_blocker;
using testing::read_all;
using testing::send_all;
using testing::TestSocket;
using testing::thread_count;

constexpr const char* kPage = "<html><head><title>M</title></head><body>x</body></html>";
// Stand-ins for gzip copies: the server sends the stored bytes as they are.
constexpr const char* kGzippedCss = "\x1f\x8b<css>";
constexpr const char* kGzippedIcon = "\x1f\x8b<svg>";

// Reads exactly one response (its headers, then Content-Length bytes), leaving the
// connection open; empty when the server closed first.
std::string read_one_response(TestSocket fd) {
  std::string in;
  std::array<char, 4096> chunk{};
  for (;;) {
    const auto end = in.find("\r\n\r\n");
    if (end != std::string::npos) {
      const auto at = in.find("Content-Length: ");
      const std::size_t length = at == std::string::npos ? 0 : std::stoul(in.substr(at + 16));
      if (in.size() >= end + 4 + length) return in;
    }
    const std::size_t n = testing::receive_some(fd, chunk.data(), chunk.size());
    if (n == 0) return in;
    in.append(chunk.data(), n);
  }
}

// Sends raw bytes and returns everything the server answered before closing.
std::string round_trip(std::uint16_t port, std::string_view raw) {
  const TestSocket fd = connect_to(port);
  if (fd < 0) return "<refused>";
  send_all(fd, raw);
  std::string out = read_all(fd);
  close_test_socket(fd);
  return out;
}

// The same from another loopback address (the whole of 127.0.0.0/8 reaches this machine).
std::string round_trip_from(const char* source, std::uint16_t port, std::string_view raw) {
  const TestSocket fd = testing::connect_from(source, port);
  if (fd < 0) return "<refused>";
  send_all(fd, raw);
  std::string out = read_all(fd);
  close_test_socket(fd);
  return out;
}

struct Parsed {
  int status = 0;
  std::string head;
  std::string body;
  [[nodiscard]] Json json() const { return Json::parse(body, nullptr, false); }
};

Parsed parse(const std::string& raw) {
  Parsed p;
  const auto end = raw.find("\r\n\r\n");
  if (raw.size() < 12 || end == std::string::npos) return p;
  p.status = std::stoi(raw.substr(9, 3));
  p.head = raw.substr(0, end);
  p.body = raw.substr(end + 4);
  return p;
}

const char* kSnapshot = R"({
  "structure": {"nomOrganisme": "Quartier Nord"},
  "comptes": [{"id": "c1", "identifiant": "awa", "role": "gestionnaire", "actif": true,
               "sel_hex": "s1", "pin_hash_hex": "p1"}],
  "tables": {"actes": []}
})";

std::string post(std::string_view path, const std::string& body, std::string_view auth = "") {
  std::string raw = "POST " + std::string(path) + " HTTP/1.1\r\nHost: x\r\n";
  if (!auth.empty()) raw += "Authorization: " + std::string(auth) + "\r\n";
  raw += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return raw;
}

class LanServerTest : public ::testing::Test {
 protected:
  LanServerTest() {
    pages_.add("/index.html", kPage);
    pages_.add("/assets/app.js", "console.log(1)");
    pages_.add("/assets/app-Bx3.css", "body{}", kGzippedCss);
    pages_.add("/favicon.svg", "<svg/>", kGzippedIcon);
    assets_ = std::make_unique<AssetTable>(pages_.table());
    services_.now = [this] { return now_.load(); };
    limits_.io_timeout = 300ms;
    limits_.read_deadline = 800ms;
    // The raw clients here read until the server closes: one request per connection,
    // except in the tests of kept connections.
    limits_.max_requests = 1;
  }

  std::unique_ptr<LanServer> make_server(std::shared_ptr<SharedHostState> shared) {
    return std::make_unique<LanServer>(std::move(shared), *assets_, services_, limits_);
  }

  std::uint16_t start(LanServer& server, std::int64_t port, const char* snapshot = kSnapshot) {
    return static_cast<std::uint16_t>(Json::parse(server.start(port, snapshot))["port"].get<int>());
  }

  std::string sign_in(std::uint16_t port) {
    const Parsed r = parse(
        round_trip(port, post("/api/wifi/login", R"({"identifiant":"AWA","pin_hash_hex":"p1"})")));
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().value("token", "");
  }

  std::atomic<std::int64_t> now_{kStart};
  TableFixture pages_;
  std::unique_ptr<AssetTable> assets_;
  SharingServices services_;
  ConnectionLimits limits_;
};

TEST_F(LanServerTest, StartsStopsAndMovesToTheNextFreePort) {
  auto shared = std::make_shared<SharedHostState>();
  auto server = make_server(shared);
  std::uint16_t wanted = free_port();
  TestSocket blocker = listen_blocker(wanted);
  while (blocker < 0 || wanted > 65000) {
    wanted = free_port();
    blocker = listen_blocker(wanted);
  }
  const Json status = Json::parse(server->start(wanted, kSnapshot));
  close_test_socket(blocker);
  EXPECT_EQ(status["actif"], true);
  EXPECT_EQ(status["port"], wanted + 1);
  EXPECT_EQ(status["url_base"],
            "http://" + status["ip"].get<std::string>() + ":" + std::to_string(wanted + 1));
  const std::uint16_t port = status["port"];

  // A second start binds nothing new but applies the snapshot.
  const std::uint64_t revision = status["revision"];
  const Json again = Json::parse(server->start(0, R"({"app_nom":"Autre"})"));
  EXPECT_EQ(again["port"], port);
  EXPECT_EQ(again["revision"], revision + 1);
  EXPECT_EQ(parse(round_trip(port, "GET /api/wifi/info HTTP/1.1\r\n\r\n")).json()["app_nom"],
            "Autre");

  server->stop();
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(round_trip(port, "GET / HTTP/1.1\r\n\r\n"), "<refused>");
  const Json stopped = Json::parse(status_text(*shared, services_));
  EXPECT_EQ(stopped["actif"], false);
  EXPECT_EQ(stopped["url_base"], "");

  // A later start works again and the state is kept.
  const std::uint16_t restarted = start(*server, port);
  EXPECT_EQ(parse(round_trip(restarted, "GET /api/wifi/info HTTP/1.1\r\n\r\n")).json()["app_nom"],
            "Autre");
}

TEST_F(LanServerTest, DefaultPortWhenZero) {
  const TestSocket probe = listen_blocker(kDefaultPort);
  if (probe < 0) GTEST_SKIP() << "port 47820 is in use on this machine";
  close_test_socket(probe);
  auto server = make_server(std::make_shared<SharedHostState>());
  EXPECT_EQ(start(*server, 0), kDefaultPort);
}

TEST_F(LanServerTest, StaticDeliveryAndResponseFormat) {
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  const std::string marked =
      R"(<html><head><title>M</title><meta name="mavelo-wifi-host" content="1" /></head><body>x</body></html>)";

  const std::string raw = round_trip(port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(raw, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                     std::to_string(marked.size()) +
                     "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + marked);

  struct Case {
    const char* request;
    int status;
    const char* type;
    std::string body;
  };
  const std::vector<Case> cases{
      {"GET /rejoindre-equipe?code=123456 HTTP/1.1", 200, "text/html; charset=utf-8", marked},
      {"GET /rejoindre-equipe/etape HTTP/1.1", 200, "text/html; charset=utf-8", marked},
      {"get /api/wifi/login HTTP/1.1", 200, "text/html; charset=utf-8", marked},
      {"GET /assets/app.js HTTP/1.1", 200, "application/javascript; charset=utf-8",
       "console.log(1)"},
      {"HEAD /assets/app.js HTTP/1.1", 200, "application/javascript; charset=utf-8",
       "console.log(1)"},
      {"GET /assets/%2E%2E/index.html HTTP/1.1", 404, "text/plain", "Not Found"},
      {"GET /../index.html HTTP/1.1", 404, "text/plain", "Not Found"},
      {"GET /medias/absent.png HTTP/1.1", 200, "text/html; charset=utf-8", kPage},
      {"OPTIONS /api/wifi/mutate HTTP/1.1", 204, "text/plain", ""},
      {"POST / HTTP/1.1", 405, "text/plain", "Method Not Allowed"},
      {"DELETE /api/wifi/info HTTP/1.1", 405, "text/plain", "Method Not Allowed"},
  };
  for (const auto& c : cases) {
    const Parsed r = parse(round_trip(port, std::string(c.request) + "\r\n\r\n"));
    EXPECT_EQ(r.status, c.status) << c.request;
    EXPECT_NE(r.head.find(std::string("Content-Type: ") + c.type + "\r\n"), std::string::npos)
        << c.request;
    EXPECT_EQ(r.body, c.body) << c.request;
  }
  EXPECT_EQ(parse(round_trip(port, "OPTIONS / HTTP/1.1\r\n\r\n")).head,
            "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
            "Cache-Control: no-store\r\nConnection: close");

  // Malformed requests are dropped without an answer.
  EXPECT_EQ(round_trip(port, "GET\r\n\r\n"), "");
  EXPECT_EQ(round_trip(port, "GET /" + std::string(70'000, 'a') + " HTTP/1.1\r\n\r\n"), "");
}

TEST_F(LanServerTest, HashedFilesAreKeptAYearAndSentGzippedToClientsThatAcceptIt) {
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  constexpr const char* kYear = "Cache-Control: public, max-age=31536000, immutable\r\n";
  constexpr const char* kNever = "Cache-Control: no-store\r\n";
  struct Case {
    const char* target;
    const char* accept_encoding;  // nullptr: no header
    const char* cache;
    bool gzip;
    bool vary;
    std::string body;
  };
  const std::vector<Case> cases{
      {"/assets/app-Bx3.css", "gzip, deflate", kYear, true, true, kGzippedCss},
      {"/assets/app-Bx3.css", "GZIP", kYear, true, true, kGzippedCss},
      {"/assets/app-Bx3.css", "x-gzip", kYear, true, true, kGzippedCss},
      {"/assets/app-Bx3.css", "*", kYear, true, true, kGzippedCss},
      {"/assets/app-Bx3.css", "br, deflate", kYear, false, true, "body{}"},
      {"/assets/app-Bx3.css", "gzip;q=0, br", kYear, false, true, "body{}"},
      {"/assets/app-Bx3.css", "gzip; q=0.000", kYear, false, true, "body{}"},
      {"/assets/app-Bx3.css", "*, gzip;q=0", kYear, false, true, "body{}"},
      {"/assets/app-Bx3.css", "gzip;q=0.5", kYear, true, true, kGzippedCss},
      {"/assets/app-Bx3.css", nullptr, kYear, false, true, "body{}"},
      // No gzip copy in the table (a file that does not compress): sent as it is.
      {"/assets/app.js", "gzip", kYear, false, false, "console.log(1)"},
      // The page, the API and files without a hash in their name are never kept.
      {"/favicon.svg", "gzip", kNever, true, true, kGzippedIcon},
      {"/", "gzip", kNever, false, false, ""},
      {"/rejoindre-equipe", "gzip", kNever, false, false, ""},
      {"/api/wifi/info", "gzip", kNever, false, false, ""},
      // A missing hashed file is answered by the page: that answer must not be kept.
      {"/assets/absent-Zz9.js", "gzip", kNever, false, false, ""},
  };
  for (const auto& c : cases) {
    std::string raw = std::string("GET ") + c.target + " HTTP/1.1\r\nHost: x\r\n";
    if (c.accept_encoding != nullptr)
      raw += std::string("Accept-Encoding: ") + c.accept_encoding + "\r\n";
    const Parsed r = parse(round_trip(port, raw + "\r\n"));
    const std::string head = r.head + "\r\n";
    const std::string label =
        std::string(c.target) + " / " + (c.accept_encoding ? c.accept_encoding : "-");
    EXPECT_EQ(r.status, 200) << label;
    EXPECT_NE(head.find(c.cache), std::string::npos) << label << "\n" << head;
    EXPECT_EQ(head.find("Content-Encoding: gzip\r\n") != std::string::npos, c.gzip) << label;
    EXPECT_EQ(head.find("Vary: Accept-Encoding\r\n") != std::string::npos, c.vary) << label;
    if (!c.body.empty()) {
      EXPECT_EQ(r.body, c.body) << label;
    }
  }
}

TEST_F(LanServerTest, AConnectionIsKeptForAFewRequestsThenClosed) {
  limits_.max_requests = 3;
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  const std::string get = "GET /assets/app.js HTTP/1.1\r\nHost: x\r\n\r\n";

  // Up to the limit on one connection; the last answer says so and the server closes.
  const TestSocket fd = connect_to(port);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(send_all(fd, get));
    const Parsed r = parse(read_one_response(fd));
    EXPECT_EQ(r.status, 200) << "request " << i;
    EXPECT_EQ(r.body, "console.log(1)") << "request " << i;
    const bool last = i == 3;
    EXPECT_EQ(r.head.ends_with("Connection: keep-alive\r\nKeep-Alive: timeout=1"), !last) << r.head;
    EXPECT_EQ(r.head.ends_with("Connection: close"), last) << r.head;
  }
  EXPECT_EQ(read_all(fd), "");
  close_test_socket(fd);

  // What the client asks for, and HEAD (whose answer carries a body), close after one.
  struct Case {
    const char* request;
    bool kept;
  };
  const std::vector<Case> cases{
      {"GET /assets/app.js HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"GET /assets/app.js HTTP/1.1\r\nConnection: Keep-Alive, Close\r\n\r\n", false},
      {"GET /assets/app.js HTTP/1.0\r\n\r\n", false},
      {"GET /assets/app.js HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
      {"HEAD /assets/app.js HTTP/1.1\r\n\r\n", false},
      {"GET /api/wifi/info HTTP/1.1\r\n\r\n", true},
  };
  for (const auto& c : cases) {
    const TestSocket one = connect_to(port);
    ASSERT_TRUE(send_all(one, c.request));
    const Parsed r = parse(read_one_response(one));
    EXPECT_EQ(r.status, 200) << c.request;
    EXPECT_EQ(r.head.find("Connection: keep-alive") != std::string::npos, c.kept) << c.request;
    if (c.kept) {
      // Still open: a second request is answered on it.
      ASSERT_TRUE(send_all(one, get));
      EXPECT_EQ(parse(read_one_response(one)).body, "console.log(1)") << c.request;
    } else {
      EXPECT_EQ(read_all(one), "") << c.request;
    }
    close_test_socket(one);
  }
}

TEST_F(LanServerTest, AnIdleKeptConnectionIsClosedAfterTheReadSilence) {
  limits_.max_requests = 8;
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  const TestSocket fd = connect_to(port);
  ASSERT_TRUE(send_all(fd, "GET /assets/app.js HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(parse(read_one_response(fd)).status, 200);
  EXPECT_EQ(server->open_connections(), 1U);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(read_all(fd), "");  // closed by the server, not by read_all's own limit
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  close_test_socket(fd);
  for (int i = 0; i < 100 && server->open_connections() != 0; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server->open_connections(), 0U);
}

TEST_F(LanServerTest, AtTheConnectionLimitAnIdleKeptConnectionMakesRoomFirst) {
  limits_.max_open = 2;
  limits_.io_timeout = kIoTimeout;
  limits_.read_deadline = kRequestReadDeadline;
  limits_.max_requests = 8;
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  // The oldest connection is still sending its request; the newer one is idle between two.
  const TestSocket sending = connect_to(port);
  send_all(sending, "GET /api/wifi/info HTTP/1.1\r\n");
  std::this_thread::sleep_for(50ms);
  const TestSocket idle = connect_to(port);
  ASSERT_TRUE(send_all(idle, "GET /assets/app.js HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(parse(read_one_response(idle)).status, 200);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server->open_connections(), 2U);

  EXPECT_EQ(
      parse(round_trip(port, "GET /api/wifi/info HTTP/1.1\r\nConnection: close\r\n\r\n")).status,
      200);
  EXPECT_EQ(read_all(idle), "");
  send_all(sending, "\r\n");
  EXPECT_EQ(parse(read_one_response(sending)).status, 200);
  close_test_socket(idle);
  close_test_socket(sending);
}

TEST_F(LanServerTest, ApiOverTheWireWithBearerTokens) {
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  const std::string token = sign_in(port);
  ASSERT_EQ(token.size(), 64U);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

  const std::string change =
      R"({"type":"upsert","table":"actes","op_uuid":"u1","record":{"id":"r1"}})";
  Parsed r = parse(round_trip(port, post("/api/wifi/mutate", change, "bearer " + token)));
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_NE(r.head.find("Content-Type: application/json; charset=utf-8"), std::string::npos);
  r = parse(round_trip(port, post("/api/wifi/mutate", change, "Basic " + token)));
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.json()["erreur"], "Jeton de session manquant.");
  // A body that is not JSON counts as an empty object.
  r = parse(round_trip(port, post("/api/wifi/mutate", "{oops", "Bearer " + token)));
  EXPECT_EQ(r.json()["erreur"], "Paramètres de mutation incomplets (table/op_uuid).");
  r = parse(round_trip(
      port, "GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n"));
  EXPECT_EQ(r.json()["tables"]["actes"][0]["id"], "r1");
}

TEST_F(LanServerTest, DeeplyNestedBodyIsAnsweredAndTheServerGoesOn) {
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  // About two MB of arrays inside one another, under the body cap.
  const std::string body = R"({"identifiant":"awa","pin_hash_hex":"p1","x":)" +
                           std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
  const Parsed r = parse(round_trip(port, post("/api/wifi/login", body)));
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.json()["erreur"], "Identifiant introuvable sur l'appareil maître.");
  EXPECT_EQ(parse(round_trip(port, "GET /api/wifi/info HTTP/1.1\r\n\r\n")).status, 200);
}

// The test snapshot with `count` more records of about 4 KB each in `actes`.
Json snapshot_of_4kb_records(int count) {
  Json snapshot = Json::parse(kSnapshot);
  Json& actes = snapshot["tables"]["actes"];
  for (int i = 0; i < count; ++i) {
    actes.push_back({{"id", "r" + std::to_string(i)}, {"texte", std::string(4000, 'a')}});
  }
  return snapshot;
}

TEST_F(LanServerTest, SlowSnapshotReaderDoesNotHoldTheState) {
  limits_.io_timeout = 3s;  // a stalled write would hold whatever it holds this long
  limits_.read_deadline = 10s;
  const Json snapshot = snapshot_of_4kb_records(2000);
  auto shared = std::make_shared<SharedHostState>();
  auto server = make_server(shared);
  const std::uint16_t port = start(*server, free_port(), snapshot.dump().c_str());
  const std::string token = sign_in(port);

  // A client with a tiny receive window that does not read yet: 8 MB cannot all be sent.
  const TestSocket fd = connect_to(port, 4096);
  ASSERT_GE(fd, 0);
  send_all(fd, "GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n");
  std::this_thread::sleep_for(300ms);

  // The owner's window asks for the status meanwhile: answered at once.
  const auto began = std::chrono::steady_clock::now();
  const Json status = Json::parse(status_text(*shared, services_));
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  EXPECT_EQ(status["actif"], true);

  // The reader then gets the whole copy, as it was when the request was served.
  const Parsed copy = parse(read_all(fd));
  close_test_socket(fd);
  EXPECT_EQ(copy.status, 200);
  EXPECT_EQ(copy.json()["tables"]["actes"].size(), 2000U);
}

TEST_F(LanServerTest, ResponseWritingHasAnOverallDeadline) {
  limits_.io_timeout = 2s;
  limits_.write_deadline = 1s;
  const Json snapshot = snapshot_of_4kb_records(1000);
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port(), snapshot.dump().c_str());
  const std::string token = sign_in(port);

  const TestSocket fd = connect_to(port, 4096);
  ASSERT_GE(fd, 0);
  send_all(fd, "GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n");
  // A reader that is never silent for long but far too slow for 4 MB.
  testing::set_read_timeout(fd, 3s);
  const auto began = std::chrono::steady_clock::now();
  std::size_t received = 0;
  char buf[512];
  while (std::chrono::steady_clock::now() - began < 6s) {
    const std::size_t n = testing::receive_some(fd, buf, sizeof buf);
    if (n == 0) break;
    received += n;
    std::this_thread::sleep_for(20ms);
  }
  close_test_socket(fd);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 4s);
  EXPECT_LT(received, 4'000'000U);
  EXPECT_EQ(server->open_connections(), 0U);
}

TEST(LanRequestReading, BodyLengthRulesAndLimits) {
  using Progress = RequestAssembly::Progress;
  struct Case {
    std::string bytes;
    bool peer_closed;  // after the bytes
    std::string body;
    bool input_left;
  };
  const std::vector<Case> cases{
      {"POST /a HTTP/1.1\r\nContent-Length: 12abc\r\n\r\nhello", false, "", true},
      {"POST /a HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello world", false, "hello", true},
      {"POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", false, "hello", false},
      // The peer closes early: what arrived is served.
      {"POST /a HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc", true, "abc", false},
  };
  for (const Case& c : cases) {
    RequestAssembly assembly;
    Progress progress = Progress::NeedMore;
    // A byte at a time, as a slow client sends it.
    for (std::size_t i = 0; i < c.bytes.size() && progress == Progress::NeedMore; ++i) {
      progress = assembly.add(c.bytes.substr(i, 1));
    }
    if (progress == Progress::NeedMore && c.peer_closed) progress = assembly.input_ended();
    ASSERT_EQ(progress, Progress::Complete) << c.bytes;
    if (!c.input_left) {
      EXPECT_FALSE(assembly.input_left()) << c.bytes;
    }
    EXPECT_EQ(assembly.take_request().body, c.body) << c.bytes;
  }

  // A declared 10 MB body is cut to the cap; the rest is left unread.
  RequestAssembly big;
  ASSERT_EQ(big.add("POST /a HTTP/1.1\r\ncontent-length: 10000000\r\n\r\n"), Progress::NeedMore);
  Progress progress = Progress::NeedMore;
  const std::string chunk(kReadChunk + 1000, 'b');
  while (progress == Progress::NeedMore) progress = big.add(chunk);
  ASSERT_EQ(progress, Progress::Complete);
  EXPECT_EQ(big.take_request().body.size(), kMaxBody);
  EXPECT_TRUE(big.input_left());

  // Without a complete header block within the limit, or without a target: dropped.
  RequestAssembly endless;
  EXPECT_EQ(endless.add("GET /" + std::string(kMaxHeaderBlock, 'a')), Progress::Malformed);
  RequestAssembly silent;
  EXPECT_EQ(silent.add("GET / HTTP/1.1\r\n"), Progress::NeedMore);
  EXPECT_EQ(silent.input_ended(), Progress::Malformed);
  RequestAssembly no_target;
  EXPECT_EQ(no_target.add("GET\r\n\r\n"), Progress::Malformed);
}

TEST_F(LanServerTest, TricklingClientIsCutAtTheDeadline) {
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  const TestSocket fd = connect_to(port);
  const auto began = std::chrono::steady_clock::now();
  std::string answer;
  const std::string request =
      "GET /api/wifi/info HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n";
  for (const char c : request) {
    if (!send_all(fd, std::string_view(&c, 1))) break;
    std::this_thread::sleep_for(100ms);  // each byte well within the silence limit
    if (std::chrono::steady_clock::now() - began > 3s) break;
  }
  answer = read_all(fd);
  close_test_socket(fd);
  EXPECT_EQ(answer, "");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
}

TEST_F(LanServerTest, HundredsOfSlowClientsDelayNobody) {
  limits_.io_timeout = kIoTimeout;
  limits_.read_deadline = kRequestReadDeadline;
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  const int threads_before = thread_count();

  // 300 clients that have sent part of their request and keep the rest back.
  std::vector<TestSocket> slow;
  for (int i = 0; i < 300; ++i) {
    const TestSocket fd = connect_to(port);
    ASSERT_GE(fd, 0);
    send_all(fd, "GET /api/wifi/info HTTP/1.1\r\nX-Slow: a");
    slow.push_back(fd);
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server->open_connections(), 300U);
  EXPECT_LE(thread_count(), threads_before);  // they cost buffers, not threads

  // An ordinary phone is answered at once while they hang on.
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(parse(round_trip(port, "GET /api/wifi/info HTTP/1.1\r\n\r\n")).status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);

  // And each slow client, once it finishes its request, is answered too.
  for (const TestSocket fd : slow) send_all(fd, "\r\n\r\n");
  int answered = 0;
  for (const TestSocket fd : slow) {
    answered += parse(read_all(fd)).status == 200 ? 1 : 0;
    close_test_socket(fd);
  }
  EXPECT_EQ(answered, 300);
}

TEST_F(LanServerTest, AtTheConnectionLimitTheOldestUnfinishedRequestMakesRoom) {
  limits_.max_open = 4;
  limits_.io_timeout = kIoTimeout;
  limits_.read_deadline = kRequestReadDeadline;
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  std::vector<TestSocket> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(connect_to(port));
    std::this_thread::sleep_for(20ms);  // so that their order is known
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(server->open_connections(), 4U);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(parse(round_trip(port, "GET /api/wifi/info HTTP/1.1\r\n\r\n")).status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);
  // The oldest was closed without an answer; the newest is still being read.
  EXPECT_EQ(read_all(idle.front()), "");
  send_all(idle.back(), "GET /api/wifi/info HTTP/1.1\r\n\r\n");
  EXPECT_EQ(parse(read_all(idle.back())).status, 200);
  for (const TestSocket fd : idle) close_test_socket(fd);
}

TEST_F(LanServerTest, ConcurrentClientsEveryChangePulledOnce) {
  // The fixture's short idle limits are for the slow-client tests. Here a client thread that
  // the system leaves waiting between its connect and its request (seen under wine on a
  // loaded machine) must not lose its connection: that is not what this test is about.
  limits_.io_timeout = 10s;
  limits_.read_deadline = kRequestReadDeadline;
  auto shared = std::make_shared<SharedHostState>();
  auto server = make_server(shared);
  const std::uint16_t port = start(*server, free_port());
  constexpr int kClients = 6;
  constexpr int kChanges = 15;

  std::atomic<bool> done{false};
  std::vector<std::string> pulled;
  std::uint64_t last_revision = 0;
  bool revision_went_back = false;
  std::thread owner([&] {
    while (true) {
      const bool finished = done.load();
      const Json result = Json::parse(pull_text(*shared, services_));
      const std::uint64_t revision = result["revision"];
      if (revision < last_revision) revision_went_back = true;
      last_revision = revision;
      for (const Json& m : result["mutations"]) pulled.push_back(m["op_uuid"]);
      // Confirmed while the phones go on sending: what arrives meanwhile waits for the next pull.
      std::ignore = confirm_text(*shared, services_, result["lot"].get<std::uint64_t>());
      std::ignore = publish_snapshot(*shared, kSnapshot);
      if (finished) break;
      std::this_thread::sleep_for(5ms);
    }
  });
  std::vector<std::thread> clients;
  std::atomic<int> accepted{0};
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const std::string token = sign_in(port);
      for (int i = 0; i < kChanges; ++i) {
        const std::string op = "op-" + std::to_string(c) + "-" + std::to_string(i);
        const std::string change = R"({"type":"upsert","table":"actes","op_uuid":")" + op +
                                   R"(","record":{"id":")" + op + R"("}})";
        const Parsed r =
            parse(round_trip(port, post("/api/wifi/mutate", change, "Bearer " + token)));
        if (r.status == 200) ++accepted;
        // A retry of the same change is never queued twice.
        const Parsed again =
            parse(round_trip(port, post("/api/wifi/mutate", change, "Bearer " + token)));
        EXPECT_EQ(again.json()["idempotent"], true);
      }
    });
  }
  for (auto& t : clients) t.join();
  done = true;
  owner.join();

  EXPECT_EQ(accepted.load(), kClients * kChanges);
  EXPECT_EQ(pulled.size(), static_cast<std::size_t>(kClients * kChanges));
  EXPECT_EQ(std::set<std::string>(pulled.begin(), pulled.end()).size(), pulled.size());
  EXPECT_FALSE(revision_went_back);
}

TEST_F(LanServerTest, WrongInvitationCodesAreCountedPerClientAddress) {
  auto server = make_server(std::make_shared<SharedHostState>());
  const std::uint16_t port = start(*server, free_port());
  const std::string wrong = post("/api/wifi/rejoindre", R"({"code":"000000"})");
  for (int i = 0; i < kFreeInvitationFailures; ++i) {
    EXPECT_EQ(parse(round_trip(port, wrong)).status, 404);
  }
  EXPECT_EQ(parse(round_trip(port, wrong)).status, 401);
  EXPECT_EQ(parse(round_trip_from("127.0.0.2", port, wrong)).status, 404);
}

TEST_F(LanServerTest, AcceptedChangesSurviveAProcessRestart) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("mavelo-lan-restart-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  services_.files = StateFiles(folder);
  std::string token;
  {
    auto server = make_server(std::make_shared<SharedHostState>());
    const std::uint16_t port = start(*server, free_port());
    token = sign_in(port);
    const Parsed r = parse(round_trip(
        port, post("/api/wifi/mutate",
                   R"({"type":"upsert","table":"actes","op_uuid":"keep-1","record":{"id":"k"}})",
                   "Bearer " + token)));
    ASSERT_EQ(r.status, 200);
  }  // the process ends without a pull

  auto shared = std::make_shared<SharedHostState>();
  auto server = make_server(shared);
  const std::uint16_t port = start(*server, free_port());
  // The session and the accepted change are back; the change is handed over until confirmed.
  const Parsed copy = parse(round_trip(
      port, "GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n"));
  EXPECT_EQ(copy.json()["tables"]["actes"][0]["id"], "k");
  const Json pulled = Json::parse(pull_text(*shared, services_));
  ASSERT_EQ(pulled["mutations"].size(), 1U);
  EXPECT_EQ(pulled["mutations"][0]["op_uuid"], "keep-1");
  std::ignore = confirm_text(*shared, services_, pulled["lot"].get<std::uint64_t>());
  EXPECT_TRUE(Json::parse(pull_text(*shared, services_))["mutations"].empty());
  server.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace mavelo::lan
