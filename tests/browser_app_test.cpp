// The pure parts of the browser window: the pipe's message framing, the browser's command
// line and profile settings, which targets live, the answers to the page's paused requests
// and the call/reply texts of the binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app_context.h"
#include "asset_answer.h"
#include "browser_command_line.h"
#include "identity.h"
#include "message_framing.h"
#include "page_host_script.h"
#include "page_script.h"
#include "profile_preferences.h"
#include "support/asset_fixture.h"
#include "target_policy.h"
#include "utf8_text.h"

namespace mavelo::platform::browser_app {
namespace {

// The exact-limit case below shows that a NUL byte ends a message. Because the framer buffers
// across feeds, a split inside a UTF-8 character or just before a terminator still yields whole
// messages. An empty message is delivered like any other.
TEST(MessageFraming, CutsMessagesWhereverTheReadsEnd) {
  const std::string stream = frame_message(R"({"id":1})") + frame_message(R"({"method":"é"})") +
                             frame_message("") + frame_message(R"({"id":2})");
  // Every way of splitting the stream into two reads gives the same messages.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    MessageFramer framer;
    ASSERT_TRUE(framer.feed(std::string_view(stream).substr(0, cut)));
    ASSERT_TRUE(framer.feed(std::string_view(stream).substr(cut)));
    std::vector<std::string> got;
    while (auto m = framer.next()) got.push_back(*m);
    EXPECT_EQ(got,
              (std::vector<std::string>{R"({"id":1})", R"({"method":"é"})", "", R"({"id":2})"}))
        << "cut at " << cut;
  }
}

TEST(MessageFraming, RefusesAMessageLongerThanTheLimit) {
  // The limit counts the bytes of a message not yet terminated. Eight buffered bytes are allowed,
  // but a ninth makes feed fail and nothing is delivered.
  MessageFramer framer(8);
  EXPECT_TRUE(framer.feed("12345678"));
  EXPECT_FALSE(framer.feed("9"));
  EXPECT_FALSE(framer.next().has_value());

  MessageFramer exact(8);
  // Eight bytes followed by the terminator fit, so the limit itself is allowed.
  EXPECT_TRUE(exact.feed(std::string("12345678") + '\0'));
  EXPECT_EQ(exact.next(), "12345678");
}

TEST(BrowserCommandLine, PrivateProfileAppWindowAndPipeOnly) {
  // Each field turns into a switch checked below, and the extra arguments are passed through
  // unchanged.
  BrowserLaunch launch;
  launch.profile_dir = "/home/a b/.local/share/app/navigateur/profil";
  launch.start_url = "about:blank";
  launch.width = 1200;
  launch.height = 800;
  launch.window_class = "com.mavelo.civora";
  launch.extra = {"--remote-debugging-io-pipes=12,16"};
  const auto args = browser_arguments(launch);
  const auto has = [&](const std::string& a) {
    return std::find(args.begin(), args.end(), a) != args.end();
  };
  for (const char* wanted :
       {"--user-data-dir=/home/a b/.local/share/app/navigateur/profil", "--app=about:blank",
        "--window-size=1200,800", "--no-first-run", "--disable-sync", "--disable-extensions",
        "--disable-background-networking", "--disable-component-update", "--remote-debugging-pipe",
        "--class=com.mavelo.civora", "--remote-debugging-io-pipes=12,16"}) {
    EXPECT_TRUE(has(wanted)) << wanted;
  }
  // The protocol never goes over a port.
  for (const auto& a : args) {
    // A substring check catches these switches whatever value they carry.
    EXPECT_EQ(a.find("remote-debugging-port"), std::string::npos) << a;
    EXPECT_EQ(a.find("remote-allow-origins"), std::string::npos) << a;
  }
  // A profile under a user name outside the system's code page reaches the browser whole.
  launch.profile_dir = path_from_utf8("C:/Users/Zoë-李/AppData/Local/MAVELO/navigateur/profil");
  const auto wide_profile = browser_arguments(launch);
  EXPECT_EQ(wide_profile.front(),
            "--user-data-dir=C:/Users/Zoë-李/AppData/Local/MAVELO/navigateur/profil");

  // An empty window class drops the switch entirely instead of passing an empty value.
  launch.window_class.clear();
  const auto without_class = browser_arguments(launch);
  EXPECT_TRUE(std::none_of(without_class.begin(), without_class.end(),
                           [](const std::string& a) { return a.rfind("--class", 0) == 0; }));
}

TEST(BrowserCommandLine, FileUrlOfTheWaitingPage) {
  // file_url percent-encodes spaces, UTF-8 bytes and "#", "?" and "%", which would otherwise start
  // a fragment, a query or an escape. A drive-letter path gains a third slash.
  const std::array<std::pair<const char*, const char*>, 3> cases{{
      {"/home/ama/.local/share/x/demarrage.html", "file:///home/ama/.local/share/x/demarrage.html"},
      {"C:/Users/Aïcha Koné/AppData/demarrage.html",
       "file:///C:/Users/A%C3%AFcha%20Kon%C3%A9/AppData/demarrage.html"},
      {"/tmp/a#b?c%d.html", "file:///tmp/a%23b%3Fc%25d.html"},
  }};
  for (const auto& [path, url] : cases) EXPECT_EQ(file_url(path), url) << path;
  // The waiting page's title is the name passed in.
  EXPECT_NE(waiting_page("MAVELO Civora Pro").find("<title>MAVELO Civora Pro</title>"),
            std::string::npos);
}

// Each test gets a table holding a page and a script, plus a context whose scheme and host form
// the origin checked first.
class PausedRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.add("/index.html", "<html>Chargement</html>");
    fixture_.add("/assets/app.js", "console.log(1)");
    // The table lives on the heap and the context holds only a raw pointer to it, so the table
    // must outlive every answer built in a test.
    table_ = std::make_unique<AssetTable>(fixture_.table());
    context_.uri_scheme = "mavelo";
    context_.uri_host = "app";
    context_.content_security_policy = "default-src 'self'";
    context_.assets = table_.get();
  }
  // Builds a paused-request event in the protocol's shape, with a fixed request id that every
  // answer must echo.
  [[nodiscard]] ProtocolCall answer(const std::string& url) const {
    return answer_paused_request(context_, Json{{"requestId", "interception-7"},
                                                {"request", {{"url", url}, {"method", "GET"}}}});
  }
  // Response headers arrive as a list of name and value objects, so the helper scans them.
  // "(absent)" lets a missing header compare like any value.
  static std::string header(const ProtocolCall& call, const std::string& name) {
    for (const auto& h : call.params["responseHeaders"]) {
      if (h["name"] == name) return h["value"];
    }
    return "(absent)";
  }
  testing::AssetFixture fixture_;
  std::unique_ptr<AssetTable> table_;
  AppContext context_;
};

TEST_F(PausedRequest, ServesTheTableWithTheWindowsHeaders) {
  EXPECT_EQ(window_origin(context_), "https://app.localhost");
  struct Case {
    const char* url;
    const char* body;
    const char* type;
    bool policy;
  };
  // Query strings and fragments are dropped before the lookup, and unknown routes and the root
  // serve the page. Only HTML answers carry the Content-Security-Policy header, while every answer
  // gets no-store.
  const std::array<Case, 4> cases{{
      {"https://app.localhost/index.html", "<html>Chargement</html>", "text/html", true},
      {"https://app.localhost/assets/app.js?v=2#x", "console.log(1)", "javascript", false},
      {"https://app.localhost/rejoindre-equipe", "<html>Chargement</html>", "text/html", true},
      {"https://app.localhost/", "<html>Chargement</html>", "text/html", true},
  }};
  for (const auto& c : cases) {
    const auto call = answer(c.url);
    ASSERT_EQ(call.method, "Fetch.fulfillRequest") << c.url;
    EXPECT_EQ(call.params["requestId"], "interception-7");
    EXPECT_EQ(call.params["responseCode"], 200);
    // The body travels base64-encoded in the fulfil call.
    EXPECT_EQ(call.params["body"], base64_encode(c.body)) << c.url;
    EXPECT_NE(header(call, "Content-Type").find(c.type), std::string::npos) << c.url;
    EXPECT_EQ(header(call, "Cache-Control"), "no-store");
    EXPECT_EQ(header(call, "Content-Security-Policy"), c.policy ? "default-src 'self'" : "(absent)")
        << c.url;
  }
}

TEST_F(PausedRequest, RefusesEveryOtherOrigin) {
  // Scheme and host must match exactly. Another site, a host extended with a further domain, plain
  // http and a host with extra letters all fail with BlockedByClient.
  for (const char* url : {"https://example.org/index.html", "https://app.localhost.example.org/",
                          "http://app.localhost/index.html", "https://app.localhostx/"}) {
    const auto call = answer(url);
    EXPECT_EQ(call.method, "Fetch.failRequest") << url;
    EXPECT_EQ(call.params["errorReason"], "BlockedByClient") << url;
    EXPECT_EQ(call.params["requestId"], "interception-7");
  }
}

// One input byte gives two "=", two bytes give one, and three give none. The last case covers
// high-bit bytes and the "/" symbol.
TEST(Base64Encode, PadsEachLength) {
  const std::array<std::pair<const char*, const char*>, 5> cases{
      {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe\x01", "//4B"}}};
  for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(in), out) << in;
}

TEST(PageCall, ReadsOnlyWellFormedCalls) {
  const auto call = parse_page_call(
      R"({"id":3,"command":"enregistrer_fichier_local","args":{"nomFichier":"a.pdf"}})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->id, 3U);
  EXPECT_EQ(call->command, "enregistrer_fichier_local");
  EXPECT_EQ(call->args["nomFichier"], "a.pdf");
  // A missing args field reads as an empty object, not null.
  EXPECT_EQ(parse_page_call(R"({"id":4,"command":"x"})")->args, Json::object());

  // Two hundred nested arrays make an otherwise well-formed call deeper than the parser accepts.
  std::string deep = R"({"id":1,"command":"x","args":)";
  for (int i = 0; i < 200; ++i) deep += "[";
  for (int i = 0; i < 200; ++i) deep += "]";
  deep += "}";
  // The id must be a non-negative integer and the command a string. Empty text, non-JSON and a
  // top-level array are all refused.
  for (const std::string& bad :
       std::vector<std::string>{"", "nope", "[]", R"({"command":"x"})",
                                R"({"id":-1,"command":"x"})", R"({"id":1.5,"command":"x"})",
                                R"({"id":"1","command":"x"})", R"({"id":1,"command":2})", deep}) {
    EXPECT_FALSE(parse_page_call(bad).has_value()) << bad.substr(0, 40);
  }
}

TEST(PageReplyExpression, SettlesThePagesCallWithTheSameTexts) {
  // The boolean is the success flag. The text always goes in as a JSON string literal: the
  // serialised answer when ok, the error message otherwise.
  EXPECT_EQ(reply_expression(5, PageReply{true, R"({"ok":true})"}),
            R"(window.__MAVELO_HOST_REPLY__(5, true, "{\"ok\":true}"))");
  EXPECT_EQ(reply_expression(6, PageReply{false, "Caractère base64 invalide"}),
            R"(window.__MAVELO_HOST_REPLY__(6, false, "Caractère base64 invalide"))");
  // A failure text carrying quotes, a line break or a closing script tag stays one string.
  EXPECT_EQ(reply_expression(7, PageReply{false, "a\"b\n</script>"}),
            R"(window.__MAVELO_HOST_REPLY__(7, false, "a\"b\n</script>"))");
  // Unlike replies, an event's detail is inserted as an object literal, not as a string.
  EXPECT_EQ(
      event_expression("updateProgress", Json{{"pourcentage", 40}}),
      R"(window.dispatchEvent(new CustomEvent("updateProgress", { detail: {"pourcentage":40} })))");
}

TEST(StartScript, AddsTheTestHostsKeysAndQuietPrintingOnlyWhenAsked) {
  // The first argument lists extra update keys and the second asks for quiet printing. With
  // neither, the script mentions neither the keys field nor print.
  const auto plain = start_script({}, false);
  EXPECT_NE(plain.find("__MAVELO_HOST__"), std::string::npos);
  EXPECT_NE(plain.find(std::string(kBindingName)), std::string::npos);
  EXPECT_EQ(plain.find("clesMiseAJourSupplementaires"), std::string::npos);
  // The update check names the system the host was built for.
  EXPECT_NE(plain.find(std::string("plateforme: \"") + identity::kPlatform + "\""),
            std::string::npos);
  EXPECT_EQ(plain.find("print"), std::string::npos);
  // Object.freeze makes the extra keys read-only to page code.
  const auto test_host = start_script({"cle-essai"}, true);
  EXPECT_NE(test_host.find(R"(clesMiseAJourSupplementaires: Object.freeze(["cle-essai"]))"),
            std::string::npos);
  EXPECT_NE(test_host.find("print = () => {}"), std::string::npos);
}

TEST(TargetFate, OnlyTheApplicationsPageAndTheBrowsersOwnPartsLive) {
  // The fate depends on the target's type and URL, on which id is already owned, and on the
  // waiting page's URL passed as the third argument.
  constexpr std::string_view kStart = "file:///home/a/.local/share/x/navigateur/demarrage.html";
  constexpr std::string_view kDevTools = "devtools://devtools/bundled/devtools_app.html?x=1";
  struct Case {
    TargetFacts target;
    std::string_view own;
    TargetFate fate;
  };
  // Among pages, only the owned id survives, plus the waiting page while nothing is owned, which
  // is adopted. Developer tools close whatever their type. browser_ui, service_worker and iframe
  // targets, and a target with an empty id, are kept.
  const std::array cases{
      // The window the browser opened on the waiting page becomes the application's.
      Case{{"A", "page", kStart}, "", TargetFate::Adopt},
      Case{{"A", "page", "https://app.localhost/index.html"}, "A", TargetFate::Keep},
      // A page that is not the waiting page is never taken for the window, even first.
      Case{{"B", "page", "chrome://newtab/"}, "", TargetFate::Close},
      Case{{"B", "page", kStart}, "A", TargetFate::Close},
      Case{{"B", "page", "chrome://newtab/"}, "A", TargetFate::Close},
      Case{{"B", "page", "https://app.localhost/index.html"}, "A", TargetFate::Close},
      Case{{"B", "page", "about:blank"}, "A", TargetFate::Close},
      // Developer tools, as first reported ("other") and once docked ("page"), even before
      // the window is taken.
      Case{{"D", "other", kDevTools}, "A", TargetFate::Close},
      Case{{"D", "page", kDevTools}, "A", TargetFate::Close},
      Case{{"D", "other", kDevTools}, "", TargetFate::Close},
      // The browser's own interface, the page's workers and frames.
      Case{{"U", "browser_ui", "chrome://omnibox-popup.top-chrome/"}, "A", TargetFate::Keep},
      Case{{"W", "service_worker", "https://app.localhost/sw.js"}, "A", TargetFate::Keep},
      Case{{"F", "iframe", "https://app.localhost/visionneuse.html"}, "A", TargetFate::Keep},
      Case{{"", "page", "chrome://newtab/"}, "A", TargetFate::Keep},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(target_fate(c.target, c.own, kStart), c.fate)
        << c.target.id << " " << c.target.type << " " << c.target.url << " own=" << c.own;
  }
}

TEST(BrowserCommandLine, TheApplicationsHostResolvesNowhere) {
  // origin_host drops the scheme, any port and a trailing slash, and accepts a bare host.
  for (const auto& [origin, host] : std::array<std::pair<std::string_view, std::string_view>, 4>{
           {{"https://app.localhost", "app.localhost"},
            {"https://app.localhost/", "app.localhost"},
            {"http://app.localhost:8080", "app.localhost"},
            {"app.localhost", "app.localhost"}}}) {
    EXPECT_EQ(origin_host(origin), host) << origin;
  }
  BrowserLaunch launch;
  launch.profile_dir = "/p";
  launch.start_url = "about:blank";
  launch.private_host = "app.localhost";
  const auto args = browser_arguments(launch);
  // The rule maps the private host to an address that cannot resolve, so the browser never looks
  // it up by name.
  EXPECT_NE(
      std::find(args.begin(), args.end(), "--host-resolver-rules=MAP app.localhost ~NOTFOUND"),
      args.end());
  // An empty private host leaves the rule out entirely.
  launch.private_host.clear();
  const auto without = browser_arguments(launch);
  EXPECT_TRUE(std::none_of(without.begin(), without.end(), [](const std::string& a) {
    return a.starts_with("--host-resolver-rules");
  }));
}

TEST(ProfilePreferences, LaidOverTheBrowsersOwnKeys) {
  // The settings are merged into the browser's own file. They turn off password saving, autofill,
  // translation, sign-in and the default-browser check. Unrelated keys such as the profile name,
  // zoom and autofill's last_version are kept.
  const Json existing = Json::parse(window_preferences(
      R"({"credentials_enable_service":true,"autofill":{"profile_enabled":true,"last_version":"9"},)"
      R"("profile":{"name":"Personne 1","password_manager_enabled":true},"zoom":{"x":1}})"));
  EXPECT_EQ(existing["credentials_enable_service"], false);
  EXPECT_EQ(existing["profile"]["password_manager_enabled"], false);
  EXPECT_EQ(existing["profile"]["name"], "Personne 1");
  EXPECT_EQ(existing["autofill"]["profile_enabled"], false);
  EXPECT_EQ(existing["autofill"]["credit_card_enabled"], false);
  EXPECT_EQ(existing["autofill"]["last_version"], "9");
  EXPECT_EQ(existing["zoom"]["x"], 1);
  EXPECT_EQ(existing["translate"]["enabled"], false);
  EXPECT_EQ(existing["signin"]["allowed"], false);
  EXPECT_EQ(existing["browser"]["check_default_browser"], false);

  // No file yet, or one the browser left half-written: the settings alone.
  for (const std::string_view broken : {"", "{\"autofill\":", "[1,2]", "null"}) {
    const Json fresh = Json::parse(window_preferences(broken));
    EXPECT_EQ(fresh["credentials_enable_service"], false) << broken;
    EXPECT_EQ(fresh["autofill"]["enabled"], false) << broken;
  }
  // The local-state file gets the same treatment: background mode is disabled and the existing
  // keys are kept.
  const Json state = Json::parse(window_local_state(R"({"browser":{"last_redo":1}})"));
  EXPECT_EQ(state["background_mode"]["enabled"], false);
  EXPECT_EQ(state["browser"]["last_redo"], 1);
}

}  // namespace
}  // namespace mavelo::platform::browser_app
