// The sharing routes driven through the router without sockets: sessions, join,
// sign-in, changes, snapshots, the pull and the state files.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bounded_json.h"
#include "command_registry.h"
#include "pending_changes.h"
#include "request_router.h"
#include "sessions.h"
#include "sharing_operations.h"
#include "snapshot_routes.h"
#include "state_file.h"
#include "support/file_modes.h"

namespace mavelo::lan {
namespace {

// The services clock reads now_, which starts at this value, so stamped times, expiry checks and
// hold-backs repeat exactly from run to run. Invitation 123456 expires at kStart + 900000 ms,
// which is 15 minutes later, and 333333 expires at kStart - 1, so it is already past.
constexpr std::int64_t kStart = 1'769'846'709'042;  // 2026-01-31T08:05:09.042Z

// Status and parsed body of one routed request. A test reads refusal messages from body["erreur"]
// and successful results from the other keys.
struct Reply {
  int status = 0;
  Json body;
};

// The owner snapshot every fixture publishes first. Its accounts cover each case the routes tell
// apart: c4 has no role, c5 is inactive, c7 has a role code the change rules treat as read-only,
// c8's identifier keeps two leading spaces and c9 has no PIN hash. Its invitations cover active,
// used, cancelled, expired, never-expiring, revoked-account and unknown-account cases. c6 sits at
// index 5 of comptes, which is why later tests read comptes_maj[5].
Json owner_snapshot() {
  return Json::parse(R"({
    "app_nom": "MAVELO Civora Pro", "app_version": "2.1.0",
    "structure": {"nomOrganisme": "Quartier Nord"},
    "comptes": [
      {"id": "c1", "identifiant": "awa", "nom_complet": "Awa D.", "role": "gestionnaire", "actif": true,
       "sel_hex": "s1", "pin_hash_hex": "p1", "mot_de_passe_hash_hex": "m1", "premier_acces": false},
      {"id": "c2", "identifiant": "bob", "nom_complet": "Bob", "role": "operateur", "actif": true,
       "sel_hex": "s2", "pin_hash_hex": "p2"},
      {"id": "c3", "identifiant": "lea", "role": "lecteur", "actif": true, "pin_hash_hex": "p3"},
      {"id": "c4", "identifiant": "zoe", "actif": true, "pin_hash_hex": "p4"},
      {"id": "c5", "identifiant": "old", "actif": false, "pin_hash_hex": "p5"},
      {"id": "c6", "identifiant": "neo", "role": "operateur", "actif": true, "premier_acces": true,
       "sel_hex": "s6", "pin_hash_hex": "p6", "mot_de_passe_hash_hex": "m6"},
      {"id": "c7", "identifiant": "sup", "role": "superviseur", "actif": true, "pin_hash_hex": "p7"},
      {"id": "c8", "identifiant": "  pad", "role": "gestionnaire", "actif": true, "pin_hash_hex": "p8"},
      {"id": "c9", "identifiant": "nopin", "role": "gestionnaire", "actif": true}
    ],
    "invitations": [
      {"code": "123456", "statut": "active", "expire_le_ms": 1769847609042, "collaborateur_id": "c6"},
      {"code": "111111", "statut": "consommee", "collaborateur_id": "c6"},
      {"code": "222222", "statut": "annulee", "collaborateur_id": "c6"},
      {"code": "333333", "statut": "active", "expire_le_ms": 1769846709041, "collaborateur_id": "c6"},
      {"code": "444444", "statut": "active", "expire_le_ms": 0, "identifiant": "BOB"},
      {"code": "555555", "statut": "active", "collaborateur_id": "c5"},
      {"code": "666666", "statut": "active", "collaborateur_id": "nobody"}
    ],
    "tables": {"actes": [{"id": "r4", "version_enregistrement": 4, "cree_le": "2025-01-01T00:00:00.000Z"}]},
    "tombstones": []
  })");
}

// `levels` arrays inside one another: "[[…]]".
std::string nested_arrays(std::size_t levels) {
  // With levels 3 this gives "[[[]]]". With one million levels the text is two megabytes of
  // brackets, used to probe the depth limits of bodies, snapshots and files.
  return std::string(levels, '[') + std::string(levels, ']');
}

// Drives serve_request directly, with a fake clock, a counting token maker, one shared host state
// and an empty asset table. Every route therefore runs in memory, and a test can inspect
// shared_.state between calls.
class SharingRules : public ::testing::Test {
 protected:
  SharingRules() {
    // Tests move time only by adding to now_. Each session, hold-back and invitation check sees
    // the new time at its next call.
    services_.now = [this] { return now_; };
    // Each token is 64 characters: the running counter, left-padded with 'a'. The first is 63 'a'
    // followed by "1". Tokens are distinct per call, so two sign-ins of one account get two
    // different tokens.
    services_.new_token = [this] {
      std::string t = std::to_string(++tokens_);
      return std::string(64 - t.size(), 'a') + t;
    };
    // Publishing here gives every test the same starting accounts, invitations, table actes and
    // revision. The returned result text is not needed and is discarded.
    std::ignore = publish_snapshot(shared_, owner_snapshot().dump());
  }

  // Targets the fixture's own state from one fixed LAN address. Tests that need another host state
  // or several addresses go through call_on, or pass the client argument.
  Reply call(const std::string& method, const std::string& path, const Json& body = nullptr,
             const std::string& bearer = "", const std::string& query = "",
             const std::string& client = "192.168.1.20") {
    return call_on(shared_, method, path, body, bearer, query, client);
  }

  // Builds an HttpRequest by hand instead of parsing raw text. Method, path, query, bearer token
  // and client address are each set directly.
  Reply call_on(SharedHostState& shared, const std::string& method, const std::string& path,
                const Json& body = nullptr, const std::string& bearer = "",
                const std::string& query = "", const std::string& client = "192.168.1.20") {
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = query;
    request.bearer = bearer;
    request.client_address = client;
    // A null body means no body at all, so the route sees an empty string rather than the text
    // "null".
    request.body = body.is_null() ? "" : body.dump();
    const HttpResponse response = serve_request(shared, services_, assets_, request);
    // The third argument asks the parser not to throw. A reply whose body is empty or not JSON
    // therefore still yields a Reply instead of aborting the test.
    return Reply{response.status, Json::parse(response.body, nullptr, false)};
  }

  // Returns the whole reply rather than a token, so per-address refusals and hold-back messages
  // can be compared.
  Reply sign_in_from(const std::string& client, const std::string& identifiant,
                     const std::string& pin) {
    return call("POST", "/api/wifi/login", {{"identifiant", identifiant}, {"pin_hash_hex", pin}},
                "", "", client);
  }

  // A sign-in that is expected to succeed. On failure the expectation prints the body and an empty
  // token is returned, so later calls in the test fail with a session refusal instead of crashing.
  std::string sign_in(const std::string& identifiant, const std::string& pin,
                      const std::string& mdp = "") {
    const Reply r =
        call("POST", "/api/wifi/login",
             {{"identifiant", identifiant}, {"pin_hash_hex", pin}, {"mot_de_passe_hash_hex", mdp}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body.value("token", "");
  }

  // The token goes in as the bearer, so the session check runs on every change before the change's
  // own fields are judged.
  Reply mutate(const std::string& token, const Json& change) {
    return call("POST", "/api/wifi/mutate", change, token);
  }

  // pull_text yields what the owner fetches: queued mutations, changed accounts and invitations,
  // and a lot mark. Until that mark is confirmed, the same items come back on each pull.
  Json pull() { return Json::parse(pull_text(shared_, services_)); }
  // Confirms a lot mark either on the fixture's state or on another host state. The crash tests
  // use the second form to show that a mark handed out by one process removes nothing in another.
  Json confirm(const Json& lot, SharedHostState* shared = nullptr) {
    return Json::parse(
        confirm_text(shared != nullptr ? *shared : shared_, services_, lot.get<std::uint64_t>()));
  }

  // The fake clock, in milliseconds. It starts at kStart and changes only when a test adds to it.
  std::int64_t now_ = kStart;
  // Counter behind new_token. It grows by one for every token made, sign-ins included.
  int tokens_ = 0;
  SharedHostState shared_;
  SharingServices services_;
  // An empty asset table: only the API routes are exercised, never static files.
  AssetTable assets_{std::span<const AssetEntry>{}};
};

// Info and salt lookups need no session. The salt route answers with the public salt and flags, or
// with a French refusal and ok false.
TEST_F(SharingRules, InfoAndSaltLookup) {
  const Reply info = call("GET", "/api/wifi/info");
  EXPECT_EQ(info.status, 200);
  EXPECT_EQ(info.body["structure_nom"], "Quartier Nord");
  EXPECT_EQ(info.body["mode_principal"], true);
  EXPECT_EQ(info.body["app_nom"], "MAVELO Civora Pro");

  struct Case {
    const char* query;
    int status;
    const char* erreur;
  };
  // The query is URL-decoded, with %20 and + both giving spaces, then matched ignoring case and
  // surrounding spaces. When the key appears twice, the first value wins, since s1 belongs to c1.
  // The stored "  pad" is not trimmed, so "pad" is unknown, and an empty query is unknown too.
  const std::array<Case, 5> cases{{
      {"identifiant=%20AWA+", 200, ""},
      {"x=1&identifiant=awa&identifiant=bob", 200, ""},
      {"identifiant=pad", 404, "Identifiant collaborateur introuvable sur l'appareil maître."},
      {"identifiant=old", 403, "Ce compte a été révoqué par le Propriétaire."},
      {"", 404, "Identifiant collaborateur introuvable sur l'appareil maître."},
  }};
  for (const auto& c : cases) {
    const Reply r = call("GET", "/api/wifi/salt", nullptr, "", c.query);
    EXPECT_EQ(r.status, c.status) << c.query;
    // Both successful rows resolve to c1. a_mot_de_passe is true because c1 stores a password
    // hash, and no hash field appears in the reply.
    if (c.status == 200) {
      EXPECT_EQ(
          r.body,
          Json::parse(R"({"ok":true,"sel_hex":"s1","a_mot_de_passe":true,"premier_acces":false})"));
    } else {
      EXPECT_EQ(r.body["erreur"], c.erreur) << c.query;
      EXPECT_EQ(r.body["ok"], false);
    }
  }
}

// Case folding covers accented letters. A stored É matches an é sent as percent-encoded UTF-8, and
// an invitation naming the account in capitals matches it as well.
TEST_F(SharingRules, AccentedSignInNamesMatchInAnyCase) {
  // Replaces the whole snapshot, so afterwards only account e1 and its one invitation, tied by
  // identifier, exist.
  std::ignore = publish_snapshot(shared_, R"({"comptes": [
    {"id": "e1", "identifiant": "Émilie", "role": "gestionnaire", "actif": true,
     "sel_hex": "se", "pin_hash_hex": "pe"}],
    "invitations": [{"code": "777777", "statut": "active", "identifiant": "ÉMILIE"}]})");

  EXPECT_EQ(call("GET", "/api/wifi/salt", nullptr, "", "identifiant=%C3%A9milie").status, 200);
  EXPECT_EQ(call("POST", "/api/wifi/rejoindre", {{"code", "777777"}}).status, 200);
  // Spaces around the typed name are dropped before the case-free match. No password is needed,
  // since e1 stores no password hash.
  EXPECT_FALSE(sign_in(" ÉMILIE ", "pe").empty());
}

// Refusals are checked first, each with its status and French message. Then accepted codes are
// shown reaching the owner as changed invitations.
TEST_F(SharingRules, JoiningWithAnInvitationCode) {
  struct Case {
    const char* code;
    int status;
    const char* erreur;
  };
  // 333333 expired one millisecond before kStart. 555555 points at inactive c5 and gets 403.
  // 666666 points at no account and gets 404. The empty code is looked up and refused like any
  // unknown code.
  const std::array<Case, 7> refusals{{
      {"999999", 404, "Code d'invitation introuvable sur l'appareil maître."},
      {"111111", 400, "Cette invitation a déjà été utilisée."},
      {"222222", 400, "Cette invitation a été annulée."},
      {"333333", 400,
       "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."},
      {"555555", 403, "Ce compte collaborateur a été révoqué."},
      {"666666", 404, "Compte collaborateur associé introuvable."},
      {"", 404, "Code d'invitation introuvable sur l'appareil maître."},
  }};
  for (const auto& c : refusals) {
    const Reply r = call("POST", "/api/wifi/rejoindre", {{"code", c.code}});
    EXPECT_EQ(r.status, c.status) << c.code;
    EXPECT_EQ(r.body["erreur"], c.erreur) << c.code;
  }

  // The code is trimmed before lookup. The reply describes c6: an empty nom_complet because c6 has
  // none, its role and flags, and its salt, but no hash.
  const Reply ok = call("POST", "/api/wifi/rejoindre", {{"code", " 123456 "}});
  ASSERT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body,
            Json::parse(R"({"ok":true,"identifiant":"neo","nom_complet":"","role":"operateur",
      "premier_acces":true,"a_mot_de_passe":true,"sel_hex":"s6"})"));
  // No expiry on the server when expire_le_ms is 0; the invitation is matched by identifier.
  const Reply by_name = call("POST", "/api/wifi/rejoindre", {{"code", "444444"}});
  // 444444 names an identifier instead of collaborateur_id, and "BOB" matches c2 without regard to
  // case. Its expiry of 0 is never reached.
  EXPECT_EQ(by_name.body["identifiant"], "bob");

  // Invitations are listed in snapshot order. The two accepted ones, indices 0 and 4, are
  // reservee. 333333 at index 3 became expiree when the refusal above found it past its time. No
  // account changed, so comptes_maj is null rather than an empty array.
  const Json pulled = pull();
  const Json& invitations = pulled["invitations_maj"];
  ASSERT_TRUE(invitations.is_array());
  EXPECT_EQ(invitations[0]["statut"], "reservee");
  EXPECT_EQ(invitations[3]["statut"], "expiree");
  EXPECT_EQ(invitations[4]["statut"], "reservee");
  EXPECT_TRUE(pulled["comptes_maj"].is_null());
  // Once the lot is confirmed, the invitation changes are no longer reported, as the next pull
  // shows.
  confirm(pulled["lot"]);
  EXPECT_TRUE(pull()["invitations_maj"].is_null());
}

// Covers each sign-in refusal. Unknown and untrimmed identifiers give 401, an inactive account
// 403, and a wrong PIN, a missing PIN hash or a wrong or absent password 401. First-access secrets
// that are too short give 400.
TEST_F(SharingRules, SignInRefusals) {
  struct Case {
    Json body;
    int status;
    const char* erreur;
  };
  // The fourth row sends the right password with the wrong PIN and gets the PIN message. The
  // seventh row omits the password of an account that stores one, which counts as a wrong
  // password. The last row gives a one-character new salt and PIN, below what the message asks
  // for.
  const std::array<Case, 8> cases{{
      {{{"identifiant", "nobody"}, {"pin_hash_hex", "p1"}},
       401,
       "Identifiant introuvable sur l'appareil maître."},
      {{{"identifiant", "pad"}, {"pin_hash_hex", "p8"}},
       401,
       "Identifiant introuvable sur l'appareil maître."},
      {{{"identifiant", "old"}, {"pin_hash_hex", "p5"}},
       403,
       "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "p2"}, {"mot_de_passe_hash_hex", "m1"}},
       401,
       "Code PIN incorrect."},
      {{{"identifiant", "nopin"}, {"pin_hash_hex", ""}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "p1"}, {"mot_de_passe_hash_hex", "m2"}},
       401,
       "Mot de passe incorrect."},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "p1"}}, 401, "Mot de passe incorrect."},
      {{{"identifiant", "neo"},
        {"pin_hash_hex", "p6"},
        {"mot_de_passe_hash_hex", "m6"},
        {"nouveau_sel_hex", "s"},
        {"nouveau_pin_hash_hex", "p"}},
       400,
       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) "
       "et votre nouveau PIN à 6 chiffres."},
  }};
  for (const auto& c : cases) {
    const Reply r = call("POST", "/api/wifi/login", c.body);
    EXPECT_EQ(r.status, c.status) << c.body.dump();
    EXPECT_EQ(r.body["erreur"], c.erreur) << c.body.dump();
  }
  // The refused first access changed nothing.
  EXPECT_TRUE(pull()["comptes_maj"].is_null());
}

// Successful sign-ins. They cover a trimmed case-free identifier, a device label cut to
// kDeviceLabelMax, and secrets left out of the returned account. They also cover a first access
// that replaces c6's salt and hashes and consumes its invitation.
TEST_F(SharingRules, SignInCreatesSessionsAndFirstAccessPersonalises) {
  // Identifier in another case with spaces; account without password takes any.
  const Reply bob = call("POST", "/api/wifi/login",
                         {{"identifiant", "  BoB "},
                          {"pin_hash_hex", "p2"},
                          {"mot_de_passe_hash_hex", "anything"},
                          {"device_label", std::string(kDeviceLabelMax + 10, 'x')}});
  ASSERT_EQ(bob.status, 200);
  EXPECT_EQ(bob.body["compte"]["id"], "c2");
  EXPECT_FALSE(bob.body["compte"].contains("pin_hash_hex"));
  EXPECT_FALSE(bob.body["compte"].contains("sel_hex"));
  EXPECT_EQ(bob.body["structure"]["nomOrganisme"], "Quartier Nord");
  // A second sign-in of the same account opens another session with another token instead of
  // replacing the first. Both tokens are checked at the end.
  const std::string second = sign_in("bob", "p2");
  EXPECT_NE(bob.body["token"], second);

  // A first access with the invitation code. The new salt, PIN hash and password hash are stored,
  // and premier_acces comes back false.
  const Reply neo = call("POST", "/api/wifi/login",
                         {{"identifiant", "neo"},
                          {"pin_hash_hex", "p6"},
                          {"mot_de_passe_hash_hex", "m6"},
                          {"nouveau_sel_hex", "ns"},
                          {"nouveau_pin_hash_hex", "np"},
                          {"nouveau_mdp_hash_hex", "nm"},
                          {"code_invite", "123456"}});
  ASSERT_EQ(neo.status, 200);
  EXPECT_EQ(neo.body["compte"]["premier_acces"], false);

  // Three sessions are listed in sign-in order: two for c2, then one for c6. A missing
  // device_label is shown as the default label. Expiry is the sign-in time plus
  // kSessionLifetimeMs, and the clock has not moved since kStart.
  const Json status = Json::parse(status_text(shared_, services_));
  ASSERT_EQ(status["sessions"].size(), 3U);
  EXPECT_EQ(status["sessions"][0]["device_label"], std::string(kDeviceLabelMax, 'x'));
  EXPECT_EQ(status["sessions"][1]["device_label"], "Appareil collaborateur");
  EXPECT_EQ(status["sessions"][0]["expire_le_ms"], kStart + kSessionLifetimeMs.count());

  // A published snapshot does not overwrite the personalised account before the pull.
  std::ignore = publish_snapshot(shared_, owner_snapshot().dump());
  const Json pulled = pull();
  ASSERT_TRUE(pulled["comptes_maj"].is_array());
  // Accounts come in snapshot order, so c6 is at index 5. It carries the values from its first
  // access, not the provisional ones just published again.
  EXPECT_EQ(pulled["comptes_maj"][5]["pin_hash_hex"], "np");
  EXPECT_EQ(pulled["comptes_maj"][5]["sel_hex"], "ns");
  // Invitation 123456, used by the first access above, is reported as consommee.
  EXPECT_EQ(pulled["invitations_maj"][0]["statut"], "consommee");
  confirm(pulled["lot"]);
  EXPECT_TRUE(pull()["comptes_maj"].is_null());
  // Both of bob's tokens work.
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, second).status, 200);
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, bob.body["token"]).status, 200);
}

// Hold-back by address and identifier. After kFreeSignInFailures wrong PINs, even the right PIN is
// refused with a 30-second wait. One more failure after the wait doubles it to 60 seconds, and a
// success clears the count.
TEST_F(SharingRules, RepeatedSignInFailuresAreHeldBack) {
  for (int i = 0; i < kFreeSignInFailures; ++i) {
    EXPECT_EQ(call("POST", "/api/wifi/login", {{"identifiant", "bob"}, {"pin_hash_hex", "000000"}})
                  .body["erreur"],
              "Code PIN incorrect.");
  }
  // Even the right PIN is refused while held back, with a clear message.
  Reply held = call("POST", "/api/wifi/login", {{"identifiant", "bob"}, {"pin_hash_hex", "p2"}});
  EXPECT_EQ(held.status, 401);
  EXPECT_EQ(held.body["erreur"],
            "Trop de tentatives de connexion échouées. Réessayez dans 30 secondes.");
  // Another identifier is not affected.
  sign_in("awa", "p1", "m1");

  // Exactly one first delay later, attempts are judged again. This wrong PIN gets the normal
  // message but adds to the count.
  now_ += kFirstSignInDelayMs.count();
  EXPECT_EQ(call("POST", "/api/wifi/login", {{"identifiant", "bob"}, {"pin_hash_hex", "1"}})
                .body["erreur"],
            "Code PIN incorrect.");
  held = call("POST", "/api/wifi/login", {{"identifiant", "bob"}, {"pin_hash_hex", "p2"}});
  EXPECT_EQ(held.body["erreur"],
            "Trop de tentatives de connexion échouées. Réessayez dans 60 secondes.");
  // Twice the first delay, which is the 60 seconds just announced, ends the second hold-back.
  now_ += 2 * kFirstSignInDelayMs.count();
  sign_in("bob", "p2");  // success clears the count
  // After the success, one wrong PIN is judged normally without any hold-back message.
  EXPECT_EQ(call("POST", "/api/wifi/login", {{"identifiant", "bob"}, {"pin_hash_hex", "1"}})
                .body["erreur"],
            "Code PIN incorrect.");
}

// Two counters are kept: one per address and identifier, and one per identifier across all
// addresses, which allows kFreeIdentifierFailures before holding back.
TEST_F(SharingRules, SignInFailuresCountPerAddressWithASlowerLimitPerIdentifier) {
  const std::string held30 =
      "Trop de tentatives de connexion échouées. Réessayez dans 30 secondes.";
  for (int i = 0; i < kFreeSignInFailures; ++i) {
    // All failures come from one address, so only that address is held back for this identifier.
    EXPECT_EQ(sign_in_from("10.0.0.66", "bob", "000000").body["erreur"], "Code PIN incorrect.");
  }
  EXPECT_EQ(sign_in_from("10.0.0.66", "bob", "p2").body["erreur"], held30);
  // The collaborator's own phone is not kept out by someone failing elsewhere.
  EXPECT_EQ(sign_in_from("10.0.0.7", "bob", "p2").status, 200);
  EXPECT_EQ(sign_in_from("10.0.0.66", "bob", "p2").body["erreur"], held30);

  // Failures spread over many addresses meet the limit on the identifier.
  for (int i = 0; i < kFreeIdentifierFailures; ++i) {
    EXPECT_EQ(sign_in_from("10.0.1." + std::to_string(i), "bob", "000000").body["erreur"],
              "Code PIN incorrect.");
  }
  // An address that never failed is held back all the same, because the identifier's limit is
  // reached.
  EXPECT_EQ(sign_in_from("10.0.2.1", "bob", "p2").body["erreur"], held30);
  // Another identifier from that address is not held back. It gets the usual missing-password
  // refusal, since c1 stores a password hash and none was sent.
  EXPECT_EQ(sign_in_from("10.0.2.1", "awa", "p1").body["erreur"], "Mot de passe incorrect.");
  // One first delay later the identifier hold-back ends, and the right PIN is accepted.
  now_ += kFirstSignInDelayMs.count();
  EXPECT_EQ(sign_in_from("10.0.2.1", "bob", "p2").status, 200);
}

TEST_F(SharingRules, WrongInvitationCodesAreHeldBackPerAddress) {
  // Joins from a chosen address. Invitation failures are counted per address only, with no
  // identifier involved.
  const auto join = [&](const std::string& client, const std::string& code) {
    return call("POST", "/api/wifi/rejoindre", {{"code", code}}, "", "", client);
  };
  for (int i = 0; i < kFreeInvitationFailures; ++i) {
    // Every attempt uses a different unknown code, so the count grows with failures, not with
    // repeats of one code.
    EXPECT_EQ(join("10.0.0.66", "00000" + std::to_string(i)).status, 404);
  }
  // Held back, even with a right code, and without a word about the invitation.
  const Reply held = join("10.0.0.66", "123456");
  EXPECT_EQ(held.status, 401);
  // The held-back reply is exactly ok false plus the general message. It says nothing of whether
  // the code exists.
  EXPECT_EQ(held.body, (Json{{"ok", false},
                             {"erreur",
                              "Trop de tentatives de connexion échouées. Réessayez dans 30 "
                              "secondes."}}));
  // The hold-back is per address, so another address joins with the same code.
  EXPECT_EQ(join("10.0.0.7", "123456").status, 200);  // another address
  // A right code does not wipe the count; a quarter of an hour without failure does.
  now_ += kFirstSignInDelayMs.count();
  // After the wait the right code is accepted, but the count was kept. One more unknown code is
  // enough to hold the address back again straight away.
  EXPECT_EQ(join("10.0.0.66", "123456").status, 200);
  EXPECT_EQ(join("10.0.0.66", "999999").status, 404);
  EXPECT_EQ(join("10.0.0.66", "123456").status, 401);
  // More than kLongestSignInDelayMs without a failure wipes the count. kFreeInvitationFailures - 1
  // failures then stay below the limit, and 444444 is accepted.
  now_ += kLongestSignInDelayMs.count() + 1;
  for (int i = 0; i < kFreeInvitationFailures - 1; ++i) {
    EXPECT_EQ(join("10.0.0.66", "999999").status, 404);
  }
  EXPECT_EQ(join("10.0.0.66", "444444").status, 200);  // (123456 has expired by now)
}

// Session refusals: a missing token, an unknown token, an idle session and a session past its
// lifetime. Sign-out, owner revocation and deactivation by a snapshot follow.
TEST_F(SharingRules, SessionCheckRefusals) {
  const std::string bob = sign_in("bob", "p2");
  EXPECT_EQ(call("GET", "/api/wifi/snapshot").body["erreur"], "Jeton de session manquant.");
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, std::string(64, 'f')).body["erreur"],
            "Session inconnue ou expirée.");

  now_ += kSessionIdleMs.count();  // idle for exactly the limit is still fine
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, bob).status, 200);
  // The read above restarted the idle clock. One millisecond past kSessionIdleMs ends the session.
  now_ += kSessionIdleMs.count() + 1;
  Reply r = call("GET", "/api/wifi/snapshot", nullptr, bob);
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.body["erreur"], "Session expirée après 5 minutes d'inactivité.");
  // Once expired, the session is gone. The same token then gets the revoked message, the same one
  // given after sign-out and owner revocation.
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, bob).body["erreur"],
            "Session révoquée par le Propriétaire.");

  // 24 hours, kept busy.
  const std::string awa = sign_in("awa", "p1", "m1");
  // 288 reads 299 s apart, just under the 5-minute idle limit, cover 86,112,000 ms, still inside
  // 24 hours. The next step reaches 86,411,000 ms, which passes the lifetime cap.
  for (int i = 0; i < 288; ++i) {
    now_ += 299'000;
    ASSERT_EQ(call("GET", "/api/wifi/snapshot", nullptr, awa).status, 200) << i;
  }
  now_ += 299'000;
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, awa).body["erreur"],
            "Session expirée (durée maximale de 24 heures atteinte).");

  // Sign-out and owner revocation.
  const std::string b2 = sign_in("bob", "p2");
  // Logout answers with ok alone, and the token then meets the revoked message.
  EXPECT_EQ(call("POST", "/api/wifi/logout", nullptr, b2).body, Json::parse(R"({"ok":true})"));
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, b2).body["erreur"],
            "Session révoquée par le Propriétaire.");
  const std::string b3 = sign_in("bob", "p2");
  // revoke_session acts on a token. An empty token matches no session and causes no failure.
  revoke_session(shared_, services_, b3);
  revoke_session(shared_, services_, "");  // matches nothing, still fine
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, b3).status, 401);

  // An account deactivated by the owner's snapshot: sessions revoked and no longer listed.
  const std::string b4 = sign_in("bob", "p2");
  // Marking c2, at index 1, inactive in a new snapshot drops its sessions from the status list and
  // refuses its token.
  Json snapshot = owner_snapshot();
  snapshot["comptes"][1]["actif"] = false;
  std::ignore = publish_snapshot(shared_, snapshot.dump());
  EXPECT_TRUE(Json::parse(status_text(shared_, services_))["sessions"].empty());
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, b4).body["erreur"],
            "Session révoquée par le Propriétaire.");
}

// Each refused change must leave the tables untouched and queue nothing. Both are checked after
// the loop.
TEST_F(SharingRules, ChangeRefusalsInOrder) {
  const std::string lea = sign_in("lea", "p3");
  const std::string zoe = sign_in("zoe", "p4");
  const std::string sup = sign_in("sup", "p7");
  const std::string bob = sign_in("bob", "p2");
  const std::string awa = sign_in("awa", "p1", "m1");
  const Json upsert{
      {"type", "upsert"}, {"table", "actes"}, {"op_uuid", "o1"}, {"record", {{"id", "n1"}}}};
  const std::string lecteur = "Rôle Lecteur : accès strictement en lecture seule.";
  struct Case {
    std::string token;
    Json change;
    int status;
    std::string erreur;
  };
  // Lecteur, no role and the unknown code superviseur may only read. Operateur may save but not
  // delete, and gestionnaire may delete. A record given as a string counts as missing, and a
  // numeric id counts as a missing id.
  const std::array<Case, 10> cases{{
      {lea, upsert, 403, lecteur},
      {zoe, upsert, 403, lecteur},  // no role: read only
      {sup, upsert, 403, lecteur},  // unknown role code: read only
      {bob,
       {{"type", "delete"}, {"table", "actes"}, {"op_uuid", "o2"}, {"id", "r4"}},
       403,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {bob,
       {{"type", "upsert"}, {"op_uuid", "o3"}, {"record", {{"id", "x"}}}},
       400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {bob,
       {{"type", "upsert"}, {"table", "actes"}, {"record", {{"id", "x"}}}},
       400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {bob,
       {{"type", "move"}, {"table", "actes"}, {"op_uuid", "o4"}},
       400,
       "Type de mutation inconnu."},
      {bob,
       {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "o5"}, {"record", "x"}},
       400,
       "Enregistrement manquant."},
      {bob,
       {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "o6"}, {"record", {{"id", 7}}}},
       400,
       "Identifiant d'enregistrement manquant."},
      {awa,
       {{"type", "delete"}, {"table", "actes"}, {"op_uuid", "o7"}},
       400,
       "Identifiant à supprimer manquant."},
  }};
  // The tables are copied before the refusals and compared after them.
  const Json before = shared_.state.tables;
  for (const auto& c : cases) {
    const Reply r = mutate(c.token, c.change);
    EXPECT_EQ(r.status, c.status) << c.change.dump();
    EXPECT_EQ(r.body["erreur"], c.erreur) << c.change.dump();
  }
  EXPECT_EQ(shared_.state.tables, before);
  EXPECT_TRUE(pull()["mutations"].empty());

  // The connected devices list each account with the role its changes are judged by.
  const Json status = Json::parse(status_text(shared_, services_));
  std::map<std::string, std::string> roles;
  for (const Json& s : status["sessions"]) roles[s.value("identifiant", "")] = s.value("role", "");
  // An account with no role is listed as lecteur, while the unknown code superviseur is listed as
  // it stands.
  EXPECT_EQ(roles, (std::map<std::string, std::string>{{"awa", "gestionnaire"},
                                                       {"bob", "operateur"},
                                                       {"lea", "lecteur"},
                                                       {"sup", "superviseur"},
                                                       {"zoe", "lecteur"}}));
}

TEST_F(SharingRules, UpsertStampsVersionsAndConflicts) {
  const std::string awa = sign_in("awa", "p1", "m1");
  // Every upsert sends a creation date, version 99 and est_formation true, all of which the server
  // replaces. extra is merged into the change itself, not into the record, so it carries
  // base_version, base_op_uuid and force.
  const auto upsert = [&](const std::string& op, const std::string& id, const Json& extra) {
    Json change{{"type", "upsert"},
                {"table", "actes"},
                {"op_uuid", op},
                {"record",
                 {{"id", id},
                  {"cree_le", "1999-01-01T00:00:00.000Z"},
                  {"version_enregistrement", 99},
                  {"est_formation", true}}}};
    change.update(extra);
    return mutate(awa, change);
  };

  // A new record is stamped by the server.
  Reply r = upsert("o1", "n1", Json::object());
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["record"]["version_enregistrement"], 1);
  EXPECT_EQ(r.body["record"]["cree_le"], "2026-01-31T08:05:09.042Z");
  EXPECT_EQ(r.body["record"]["modifie_le"], "2026-01-31T08:05:09.042Z");
  EXPECT_EQ(r.body["record"]["est_formation"], false);
  EXPECT_EQ(r.body["record"]["op_uuid"], "o1");
  const std::uint64_t rev = r.body["revision"];

  // Same op_uuid again: nothing applied twice.
  r = upsert("o1", "n1", Json::object());
  EXPECT_EQ(r.body, (Json{{"ok", true}, {"idempotent", true}, {"revision", rev}}));

  // base_version 3 onto 4: conflict with the stored record; force overwrites.
  r = upsert("o2", "r4", {{"base_version", 3}});
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.body["conflit"], true);
  EXPECT_EQ(r.body["erreur"], "Conflit de version : cette fiche a été modifiée ailleurs.");
  // The conflict reply carries the stored copy, so the phone can show what it would overwrite.
  EXPECT_EQ(r.body["current"]["version_enregistrement"], 4);
  // force writes over the conflict. The version becomes 5, one above the stored 4, and the stored
  // creation date is kept.
  r = upsert("o3", "r4", {{"base_version", 3}, {"force", true}});
  EXPECT_EQ(r.body["record"]["version_enregistrement"], 5);
  EXPECT_EQ(r.body["record"]["cree_le"], "2025-01-01T00:00:00.000Z");
  // The same version written by another operation than the one the client started from.
  r = upsert("o3b", "r4", {{"base_version", 5}, {"base_op_uuid", "not-o3"}});
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.body["current"]["op_uuid"], "o3");
  // A copy named by its operation whose number is above the stored one (the record was
  // deleted and written again since) is another copy too.
  r = upsert("o3d", "r4", {{"base_version", 9}, {"base_op_uuid", "o3"}});
  EXPECT_EQ(r.status, 409);
  // The version and the operation both match the stored copy, so the change is accepted at version
  // 6.
  r = upsert("o3c", "r4", {{"base_version", 5}, {"base_op_uuid", "o3"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["record"]["version_enregistrement"], 6);
  // base_version 7 onto 6 stores 8.
  r = upsert("o4", "r4", {{"base_version", 7}});
  EXPECT_EQ(r.body["record"]["version_enregistrement"], 8);
  // base_version onto a record that does not exist creates it at 1.
  r = upsert("o5", "n2", {{"base_version", 6}});
  EXPECT_EQ(r.body["record"]["version_enregistrement"], 1);
  // A table that is not an array is replaced.
  shared_.state.tables["bizarre"] = "x";
  EXPECT_EQ(
      mutate(
          awa,
          {{"type", "upsert"}, {"table", "bizarre"}, {"op_uuid", "o6"}, {"record", {{"id", "b"}}}})
          .status,
      200);

  // Six changes are queued: o1, o3, o3c, o4, o5 and o6. The idempotent repeat and the three
  // conflicts are not queued, so index 1 is o3 and index 2 is o3c.
  const Json mutations = pull()["mutations"];
  ASSERT_EQ(mutations.size(), 6U);
  EXPECT_EQ(mutations[0]["utilisateur"], "awa");
  EXPECT_EQ(mutations[1]["record"]["version_enregistrement"], 5);
  // Each change says which copy it was laid over, for the owner's own check.
  EXPECT_EQ(mutations[1]["version_precedente"], 4);
  EXPECT_EQ(mutations[1]["op_precedente"], "");
  EXPECT_EQ(mutations[2]["version_precedente"], 5);
  EXPECT_EQ(mutations[2]["op_precedente"], "o3");
  EXPECT_EQ(mutations[0]["version_precedente"], 0);
}

TEST_F(SharingRules, DeleteTombstonesAndQueuedChangesOutliveSnapshots) {
  const std::string awa = sign_in("awa", "p1", "m1");
  // A delete of an unknown record still queues and leaves a tombstone.
  Reply r = mutate(awa, {{"type", "delete"}, {"table", "autre"}, {"op_uuid", "d1"}, {"id", "zz"}});
  ASSERT_EQ(r.status, 200);
  // Deleting in a table that does not exist queues the change but does not create the table.
  EXPECT_FALSE(shared_.state.tables.contains("autre"));
  r = mutate(awa, {{"type", "delete"},
                   {"table", "actes"},
                   {"op_uuid", "d2"},
                   {"id", "r4"},
                   {"base_version", 4}});
  ASSERT_EQ(r.status, 200);
  // The account's copy no longer holds r4. Both deletions left tombstones, in order, stamped with
  // the clock time and the deleting identifier, and the copy's account omits the password hash.
  Json copy = call("GET", "/api/wifi/snapshot", nullptr, awa).body;
  EXPECT_TRUE(copy["tables"]["actes"].empty());
  ASSERT_EQ(copy["tombstones"].size(), 2U);
  EXPECT_EQ(copy["tombstones"][1], (Json{{"table", "actes"},
                                         {"id", "r4"},
                                         {"deleted_at", "2026-01-31T08:05:09.042Z"},
                                         {"deleted_by", "awa"}}));
  EXPECT_FALSE(copy["compte"].contains("mot_de_passe_hash_hex"));

  // Upsert after delete removes the tombstone.
  r = mutate(
      awa, {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "u1"}, {"record", {{"id", "r4"}}}});
  ASSERT_EQ(r.status, 200);
  copy = call("GET", "/api/wifi/snapshot", nullptr, awa).body;
  // Only the r4 tombstone is removed. The one for the unknown record stays.
  EXPECT_EQ(copy["tombstones"].size(), 1U);

  // The owner publishes before pulling: the queued changes stay visible.
  r = mutate(awa, {{"type", "upsert"},
                   {"table", "actes"},
                   {"op_uuid", "u2"},
                   {"record", {{"id", "n9"}, {"titre", "neuf"}}}});
  // The republished snapshot has r4 at version 4 and no tombstones. The copy still shows the
  // queued changes laid over it.
  std::ignore = publish_snapshot(shared_, owner_snapshot().dump());
  copy = call("GET", "/api/wifi/snapshot", nullptr, awa).body;
  ASSERT_EQ(copy["tables"]["actes"].size(), 2U);
  EXPECT_EQ(copy["tables"]["actes"][0]["version_enregistrement"],
            1);  // r4 deleted, then re-created
  EXPECT_EQ(copy["tables"]["actes"][1]["titre"], "neuf");
  EXPECT_TRUE(copy["tables"]["autre"].empty());

  const Json pulled = pull();
  // Four changes are queued: d1, d2, u1 and u2.
  EXPECT_EQ(pulled["mutations"].size(), 4U);
  // A deletion says which copy it removed (none for an unknown record), as a save does.
  EXPECT_EQ(pulled["mutations"][0]["version_precedente"], 0);
  EXPECT_EQ(pulled["mutations"][0]["op_precedente"], "");
  EXPECT_EQ(pulled["mutations"][1]["version_precedente"], 4);
  EXPECT_EQ(pulled["mutations"][1]["op_precedente"], "");
  EXPECT_TRUE(pulled["comptes_maj"].is_null());
  EXPECT_TRUE(pulled["invitations_maj"].is_null());
  // Handed over again until the owner confirms the mark.
  EXPECT_EQ(pull()["mutations"], pulled["mutations"]);
  // Confirming the mark empties the queue, so nothing remains.
  EXPECT_EQ(confirm(pulled["lot"])["restantes"], 0);
  EXPECT_TRUE(pull()["mutations"].empty());
}

// A deletion has to name the stored copy it removes, by version and, when that copy has one, by
// operation.
TEST_F(SharingRules, DeleteMadeOnAnotherCopyIsAConflict) {
  const std::string awa = sign_in("awa", "p1", "m1");
  // Someone's edit of r4 was accepted (version 5) after another person saw version 4.
  ASSERT_EQ(mutate(awa, {{"type", "upsert"},
                         {"table", "actes"},
                         {"op_uuid", "edit"},
                         {"base_version", 4},
                         {"record", {{"id", "r4"}, {"titre", "corrigé"}}}})
                .status,
            200);
  const auto erase = [&](const std::string& op, const Json& base) {
    Json change{{"type", "delete"}, {"table", "actes"}, {"op_uuid", op}, {"id", "r4"}};
    change.update(base);
    return mutate(awa, change);
  };
  // The stored copy was written by the operation "edit" at version 5. An older version, a
  // different operation at 5, and no base at all each miss it.
  const struct {
    const char* why;
    Json base;
  } older[] = {
      {"older version", {{"base_version", 4}}},
      {"same number, another operation", {{"base_version", 5}, {"base_op_uuid", "autre"}}},
      {"a page that names no copy", Json::object()},
  };
  for (const auto& c : older) {
    const Reply r = erase(std::string("d-") + c.why, c.base);
    EXPECT_EQ(r.status, 409) << c.why;
    EXPECT_EQ(r.body["conflit"], true) << c.why;
    EXPECT_EQ(r.body["current"]["titre"], "corrigé") << c.why;
  }
  EXPECT_NE(erase("d-old", Json::object()).body["erreur"],
            "Conflit de version : cette fiche a été modifiée ailleurs.");
  // All refusals left r4 in place, and only the accepted edit is queued.
  EXPECT_EQ(shared_.state.tables["actes"].size(), 1U);
  EXPECT_EQ(pull()["mutations"].size(), 1U);  // the edit alone

  // Made on the copy that is stored: deleted.
  EXPECT_EQ(erase("d-ok", {{"base_version", 5}, {"base_op_uuid", "edit"}}).status, 200);
  EXPECT_TRUE(shared_.state.tables["actes"].empty());
}

// A phone that missed the answer sends the same operation again, possibly long after. Past
// the remembered operations, a change made on a copy older than what was forgotten is
// refused (it may have been applied), never applied a second time; a creation, which names
// no base version, and a deletion included.
TEST_F(SharingRules, AnOperationOlderThanWhatIsRememberedIsRefusedNotAppliedAgain) {
  const std::string awa = sign_in("awa", "p1", "m1");
  // The revision before any change. Both early changes claim to have seen it, through
  // revision_vue.
  const std::uint64_t seen = shared_.state.revision;
  const Json creation{{"type", "upsert"},
                      {"table", "t"},
                      {"op_uuid", "op-creation"},
                      {"revision_vue", seen},
                      {"record", {{"id", "neuf"}, {"titre", "premier"}}}};
  const Json deletion{{"type", "delete"}, {"table", "actes"},  {"op_uuid", "op-suppr"},
                      {"id", "r4"},       {"base_version", 4}, {"revision_vue", seen}};
  ASSERT_EQ(mutate(awa, creation).status, 200);
  ASSERT_EQ(mutate(awa, deletion).status, 200);
  // kAppliedOpsKept further operations push op-creation and op-suppr out of the remembered list,
  // which then starts at op0.
  for (std::size_t i = 0; i < kAppliedOpsKept; ++i) {
    ASSERT_EQ(mutate(awa, {{"type", "upsert"},
                           {"table", "t"},
                           {"op_uuid", "op" + std::to_string(i)},
                           {"revision_vue", shared_.state.revision},
                           {"record", {{"id", "x"}}}})
                  .status,
              200);
  }
  EXPECT_EQ(shared_.state.applied_op_uuids.size(), kAppliedOpsKept);
  ASSERT_EQ(shared_.state.applied_op_uuids.front(), "op0");
  // A later change to "neuf" after its creation is forgotten. It is remembered itself, and it sets
  // the title the resends must not undo.
  ASSERT_EQ(mutate(awa, {{"type", "upsert"},
                         {"table", "t"},
                         {"op_uuid", "op-later"},
                         {"base_version", 1},
                         {"revision_vue", shared_.state.revision},
                         {"record", {{"id", "neuf"}, {"titre", "plus tard"}}}})
                .status,
            200);
  // Everything is confirmed, so the later check that nothing was queued shows only what the
  // resends did.
  ASSERT_EQ(confirm(pull()["lot"])["restantes"], 0);
  const std::uint64_t revision = shared_.state.revision;

  Json without_revision = creation;
  without_revision.erase("revision_vue");  // a phone of the version before
  // Each resend gets 410 and the French message. Applying the creation again would have put back
  // the title "premier", and applying the deletion again would have queued a second change.
  for (const Json& again : {creation, deletion, without_revision}) {
    const Reply r = mutate(awa, again);
    EXPECT_EQ(r.status, 410) << again.dump();
    EXPECT_EQ(r.body["erreur"],
              "Modification trop ancienne pour être vérifiée : elle a peut-être déjà été "
              "enregistrée. Vérifiez la fiche avant de la saisir à nouveau.");
  }
  // The refusals did not raise the revision.
  EXPECT_EQ(shared_.state.revision, revision);
  EXPECT_TRUE(pull()["mutations"].empty());
  const Json copy = call("GET", "/api/wifi/snapshot", nullptr, awa).body;
  EXPECT_EQ(copy["tables"]["t"][0]["titre"], "plus tard");
  EXPECT_TRUE(copy["tables"]["actes"].empty());

  // What the server still remembers answers as before, and a change on a recent copy applies.
  EXPECT_EQ(mutate(awa, {{"type", "upsert"},
                         {"table", "t"},
                         {"op_uuid", "op-later"},
                         {"record", {{"id", "neuf"}}}})
                .body["idempotent"],
            true);
  // A revision_vue equal to the current revision is recent enough, so a new operation applies.
  EXPECT_EQ(mutate(awa, {{"type", "upsert"},
                         {"table", "t"},
                         {"op_uuid", "op-new"},
                         {"revision_vue", revision},
                         {"record", {{"id", "autre"}}}})
                .status,
            200);
}

TEST_F(SharingRules, SnapshotTextAndRevision) {
  const std::uint64_t rev = shared_.state.revision;
  try {
    // Text that is not JSON throws CommandFailure with this prefix and leaves the revision as it
    // was.
    std::ignore = publish_snapshot(shared_, "{pas du json");
    FAIL() << "expected a failure";
  } catch (const CommandFailure& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Snapshot JSON invalide : ")) << e.what();
  }
  EXPECT_EQ(shared_.state.revision, rev);
  // Keys of the wrong type are ignored; the revision still grows.
  const Json result = Json::parse(publish_snapshot(
      shared_, R"({"comptes": {}, "tables": [], "structure": "x", "app_nom": 3})"));
  EXPECT_EQ(result["revision"], rev + 1);
  EXPECT_EQ(shared_.state.comptes.size(), 9U);
  EXPECT_EQ(shared_.state.app_nom, "MAVELO Civora Pro");
}

// A phone polls the copy every few seconds: an unchanged copy answers 304 with no body,
// while the session check still runs first, so a revocation is seen at the next poll.
TEST_F(SharingRules, ConditionalSnapshotSendsTheCopyOnlyWhenItChanged) {
  const std::string awa = sign_in("awa", "p1", "m1");
  const std::string bob = sign_in("bob", "p2");
  // Builds a raw request head and runs it through parse_head, so the Authorization and
  // If-None-Match headers take the same path as socket traffic.
  const auto get = [&](const std::string& token, const std::string& tag) {
    std::string head = "GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n";
    if (!tag.empty()) head += "If-None-Match: " + tag + "\r\n";
    const auto request = parse_head(head + "\r\n");
    EXPECT_TRUE(request.has_value());
    return serve_request(shared_, services_, assets_, *request);
  };
  const HttpResponse first = get(awa, "");
  ASSERT_EQ(first.status, 200);
  const std::string tag = first.etag;
  ASSERT_FALSE(tag.empty());
  // The tag is also written as an ETag header line in the serialised reply.
  EXPECT_NE(serialize(first).find("\r\nETag: " + tag + "\r\n"), std::string::npos);

  struct Case {
    const char* name;
    std::string header;
    int status;
  };
  // A list with the tag in weak W/ form matches, and so does *. Another tag or no header gets the
  // full 200 reply.
  const std::array<Case, 5> cases{{
      {"same tag", tag, 304},
      {"tag in a list, weak form", "\"autre\", W/" + tag, 304},
      {"any", "*", 304},
      {"another tag", "\"c0000000000000000\"", 200},
      {"no tag", "", 200},
  }};
  for (const auto& c : cases) {
    const HttpResponse r = get(awa, c.header);
    EXPECT_EQ(r.status, c.status) << c.name;
    // Both the 200 and the 304 replies carry the current tag.
    EXPECT_EQ(r.etag, tag) << c.name;
    if (c.status == 304) {
      EXPECT_TRUE(r.body.empty()) << c.name;
      EXPECT_NE(serialize(r).find("HTTP/1.1 304 Not Modified\r\n"), std::string::npos);
    }
  }
  // Another account's copy differs by its own account, so the tags are not shared.
  EXPECT_NE(get(bob, "").etag, tag);

  // A change by someone else, then an owner's publication: each gives a new tag.
  ASSERT_EQ(
      mutate(
          bob,
          {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "e1"}, {"record", {{"id", "n1"}}}})
          .status,
      200);
  // The change by another account alters this account's copy too, so the old tag no longer
  // matches.
  const HttpResponse changed = get(awa, tag);
  ASSERT_EQ(changed.status, 200);
  EXPECT_NE(changed.etag, tag);
  EXPECT_EQ(get(awa, changed.etag).status, 304);
  Json snapshot = owner_snapshot();
  // A publication that differs only by one tombstone still gives a new tag.
  snapshot["tombstones"] = Json::array({{{"table", "actes"}, {"id", "x"}}});
  std::ignore = publish_snapshot(shared_, snapshot.dump());
  EXPECT_EQ(get(awa, changed.etag).status, 200);

  // Revoked: the held tag does not hide the refusal.
  const std::string current = get(awa, "").etag;
  // revoke_token works on the state directly, with no route involved.
  revoke_token(shared_.state, awa);
  const HttpResponse refused = get(awa, current);
  EXPECT_EQ(refused.status, 401);
  // The 401 refusal carries no tag.
  EXPECT_TRUE(refused.etag.empty());
}

TEST_F(SharingRules, BodiesNestedTooDeepCountAsEmpty) {
  // A valid sign-in for c1 whose extra key x holds the nested arrays. Only the depth decides the
  // outcome.
  const std::string sign_in_fields = R"({"identifiant":"awa","pin_hash_hex":"p1",)"
                                     R"("mot_de_passe_hash_hex":"m1","x":)";
  struct Case {
    std::string body;
    int status;
  };
  const std::vector<Case> cases{
      // The body itself is one level: 63 more reach the limit, 64 more pass it.
      {sign_in_fields + nested_arrays(kMaxBodyDepth - 1) + "}", 200},
      {sign_in_fields + nested_arrays(kMaxBodyDepth) + "}", 401},
      {sign_in_fields + nested_arrays(1'000'000) + "}", 401},
      // Brackets inside a text are not nesting.
      {sign_in_fields + "\"" + std::string(500, '[') + "\\\"{\"}", 200},
  };
  // Past the limit the body counts as empty, so no identifier is found and the reply is 401 with
  // the unknown-identifier message.
  for (const Case& c : cases) {
    HttpRequest request;
    request.method = "POST";
    request.path = "/api/wifi/login";
    request.body = c.body;
    const HttpResponse r = serve_request(shared_, services_, assets_, request);
    EXPECT_EQ(r.status, c.status) << c.body.substr(0, 120);
    if (c.status == 401) {
      EXPECT_EQ(Json::parse(r.body)["erreur"], "Identifiant introuvable sur l'appareil maître.");
    }
  }

  HttpRequest change;
  change.method = "POST";
  change.path = "/api/wifi/mutate";
  change.bearer = sign_in("bob", "p2");
  // Too deep, the change body counts as empty, so the first check to fail is the one for table and
  // op_uuid.
  change.body = R"({"type":"upsert","table":"actes","op_uuid":"d1","record":{"id":"d","x":)" +
                nested_arrays(1'000'000) + "}}";
  const HttpResponse r = serve_request(shared_, services_, assets_, change);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(Json::parse(r.body)["erreur"], "Paramètres de mutation incomplets (table/op_uuid).");
}

TEST_F(SharingRules, SnapshotNestedTooDeepIsRefused) {
  const std::uint64_t rev = shared_.state.revision;
  try {
    // A snapshot too deep is refused before anything changes. The revision and the structure name
    // stay as they were.
    std::ignore = publish_snapshot(
        shared_, R"({"structure":{"nomOrganisme":"X","x":)" + nested_arrays(1'000'000) + "}}");
    FAIL() << "expected a failure";
  } catch (const CommandFailure& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Snapshot JSON invalide : ")) << e.what();
  }
  EXPECT_EQ(shared_.state.revision, rev);
  EXPECT_EQ(shared_.state.structure["nomOrganisme"], "Quartier Nord");
  // Records a collaborator sent at the body limit still fit in a published snapshot.
  const std::string record = R"({"id":"r","x":)" + nested_arrays(kMaxBodyDepth - 2) + "}";
  std::ignore = publish_snapshot(shared_, R"({"tables":{"actes":[)" + record + "]}}");
  EXPECT_EQ(shared_.state.tables["actes"][0]["id"], "r");
}

// ---- state files ----

class SharingFiles : public SharingRules {
 protected:
  // Each test gets its own folder under the temporary directory, named by process id and test
  // name. It is removed before the test and again in the destructor.
  SharingFiles() {
    folder_ = std::filesystem::temp_directory_path() /
              ("mavelo-lan-rules-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    // From here on every accepted write goes to wifi_state.json and wifi_pending.json in this
    // folder.
    services_.files = StateFiles(folder_);
    shared_.state.pending_restored = true;  // this "process" started with no files
  }
  ~SharingFiles() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_F(SharingFiles, StateFileKeepsItsKeysAndReloads) {
  const std::string bob = sign_in("bob", "p2");
  const std::string awa = sign_in("awa", "p1", "m1");
  ASSERT_EQ(call("POST", "/api/wifi/logout", nullptr, awa).status, 200);
  ASSERT_EQ(
      mutate(bob,
             {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "k1"}, {"record", {{"id", "a"}}}})
          .status,
      200);

  // The saved keys come back in sorted order and must be exactly these six. No account data or
  // table is part of this file.
  std::ifstream in(folder_ / "wifi_state.json");
  const Json saved = Json::parse(in);
  std::vector<std::string> keys;
  for (const auto& item : saved.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"applied_op_uuids", "applied_revisions", "empreinte",
                                            "forgotten_through", "revision", "sessions"}));
  EXPECT_EQ(saved["applied_op_uuids"], Json::array({"k1"}));
  // Where the platform has mode bits, other users may not read the file, since it holds session
  // tokens.
  if (testing::kFilesHaveModeBits) {
    EXPECT_EQ((std::filesystem::status(folder_ / "wifi_state.json").permissions() &
               std::filesystem::perms::others_read),
              std::filesystem::perms::none);
  }

  // A new process: revoked sessions are dropped, the revision never goes back.
  SharingState fresh;
  // Set to 1 before loading. The loaded revision replaces it, so the revision never falls below
  // what was saved.
  fresh.revision = 1;
  services_.files.load_state(fresh, now_);
  // The session closed by logout is dropped on load. Only c2's remains.
  ASSERT_EQ(fresh.sessions.size(), 1U);
  EXPECT_EQ(fresh.sessions[0]["token"], bob);
  EXPECT_EQ(fresh.revision, shared_.state.revision);
  EXPECT_EQ(fresh.applied_op_uuids.size(), 1U);
  EXPECT_EQ(fresh.applied_revisions, shared_.state.applied_revisions);
  // What was forgotten stays forgotten; a file of the version before, without revisions,
  // counts its operations as applied at its revision.
  Json older = saved;
  older.erase("applied_revisions");
  older.erase("empreinte");
  older["forgotten_through"] = 7;
  std::ofstream(folder_ / "wifi_state.json", std::ios::trunc) << older.dump();
  SharingState upgraded;
  services_.files.load_state(upgraded, now_);
  // forgotten_through comes back as saved. With applied_revisions missing, the one remembered
  // operation is dated at the saved revision.
  EXPECT_EQ(upgraded.forgotten_through, 7U);
  EXPECT_EQ(upgraded.applied_revisions,
            std::deque<std::uint64_t>{saved["revision"].get<std::uint64_t>()});
  // The time the process was down does not count as the phone's inactivity.
  SharingState after_pause;
  // Loaded at a time already past kSessionIdleMs since its last recorded use, the session is still
  // judged active at that same time.
  services_.files.load_state(after_pause, now_ + kSessionIdleMs.count() + 1);
  ASSERT_EQ(after_pause.sessions.size(), 1U);
  EXPECT_TRUE(session_is_active(after_pause.sessions[0], now_ + kSessionIdleMs.count() + 1));
  // Expired sessions are dropped too.
  SharingState later;
  // Sign-in was at kStart, so at kStart + kSessionLifetimeMs the session has reached its expiry
  // and is not loaded.
  services_.files.load_state(later, now_ + kSessionLifetimeMs.count());
  EXPECT_TRUE(later.sessions.empty());
}

TEST_F(SharingFiles, StateFilesNestedTooDeepAreIgnored) {
  std::filesystem::create_directories(folder_);
  const std::string deep = nested_arrays(1'000'000);
  // A revision of 999 and a session that would not expire, both in a file too deep to read.
  std::ofstream(folder_ / "wifi_state.json")
      << R"({"revision":999,"sessions":[{"token":"t","expire_le_ms":9e15,"x":)" << deep << "}]}";
  std::ofstream(folder_ / "wifi_pending.json")
      << R"({"mutations":[{"type":"upsert","table":"actes","op_uuid":"z","record":{"id":"z","x":)"
      << deep << "}}]}";
  SharingState fresh;
  services_.files.load_state(fresh, now_);
  services_.files.restore_pending_once(fresh);
  // Both deep files are ignored, so the state keeps its defaults: revision 1, no sessions and no
  // changes.
  EXPECT_EQ(fresh.revision, 1U);
  EXPECT_TRUE(fresh.sessions.empty());
  EXPECT_TRUE(fresh.mutations.empty());
}

TEST_F(SharingFiles, PulledChangesStayUntilConfirmedEvenAcrossACrash) {
  // c6's first access, which also changes its account and consumes invitation 123456 in pending
  // state.
  const std::string neo = [&] {
    const Reply r = call("POST", "/api/wifi/login",
                         {{"identifiant", "neo"},
                          {"pin_hash_hex", "p6"},
                          {"mot_de_passe_hash_hex", "m6"},
                          {"nouveau_sel_hex", "ns"},
                          {"nouveau_pin_hash_hex", "np"},
                          {"nouveau_mdp_hash_hex", "nm"},
                          {"code_invite", "123456"}});
    return r.body.value("token", "");
  }();
  const auto change = [&](const std::string& op) {
    return mutate(
               neo,
               {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", op}, {"record", {{"id", op}}}})
        .status;
  };
  const auto ops = [](const Json& pulled) {
    std::vector<std::string> out;
    for (const Json& m : pulled["mutations"]) out.push_back(m["op_uuid"].get<std::string>());
    return out;
  };
  // A fresh process on the same files, started with the owner's snapshot (which still has
  // the provisional credentials and none of the new records).
  const auto restart = [&](SharedHostState& restarted) {
    // The snapshot goes in first and the files are laid over it, under the state's mutex, as a
    // starting process would do.
    std::ignore = publish_snapshot(restarted, owner_snapshot().dump());
    const std::lock_guard lock(restarted.mutex);
    services_.files.load_state(restarted.state, now_);
    services_.files.restore_pending_once(restarted.state);
  };
  ASSERT_EQ(change("p1"), 200);

  // Handed over, and the owner dies before confirming: all of it comes again.
  const Json first = pull();
  EXPECT_EQ(ops(first), std::vector<std::string>{"p1"});
  SharedHostState crashed;
  restart(crashed);
  // The restored pending change is already part of the tables, before any pull.
  EXPECT_NE(crashed.state.tables.dump().find(R"("id":"p1")"), std::string::npos);
  // A mark this process has not handed over yet removes nothing.
  EXPECT_EQ(confirm(first["lot"], &crashed)["restantes"], 1);
  const Json again = Json::parse(pull_text(crashed, services_));
  EXPECT_EQ(ops(again), std::vector<std::string>{"p1"});
  // Under the same number of the same series, which the owner's page knows it applied.
  EXPECT_EQ(again["mutations"][0]["seq"], first["mutations"][0]["seq"]);
  EXPECT_EQ(again["mutations"][0]["serie"], first["mutations"][0]["serie"]);
  // The series tag is 16 characters long.
  EXPECT_EQ(first["mutations"][0]["serie"].get<std::string>().size(), 16U);
  ASSERT_TRUE(again["comptes_maj"].is_array());
  // The restored state also brings back c6's first-access values and the used invitation, not the
  // snapshot's provisional ones.
  EXPECT_EQ(again["comptes_maj"][5]["pin_hash_hex"], "np");
  EXPECT_EQ(again["invitations_maj"][0]["statut"], "consommee");

  // In the first process: a change that arrives between the hand-over and the confirmation
  // stays, and so does anything the server changes in the accounts meanwhile.
  ASSERT_EQ(change("p2"), 200);
  ASSERT_EQ(call("POST", "/api/wifi/rejoindre", {{"code", "444444"}}).status, 200);
  // p2 arrived after the lot was handed over, so it remains after the confirmation.
  EXPECT_EQ(confirm(first["lot"])["restantes"], 1);
  const Json second = pull();
  EXPECT_EQ(ops(second), std::vector<std::string>{"p2"});
  // The account change was confirmed with the lot. The newly reserved 444444, at index 4, is
  // reported.
  EXPECT_TRUE(second["comptes_maj"].is_null());
  ASSERT_TRUE(second["invitations_maj"].is_array());
  EXPECT_EQ(second["invitations_maj"][4]["statut"], "reservee");

  // What was confirmed is gone from the file; what was not comes back after a restart.
  SharedHostState restarted;
  restart(restarted);
  EXPECT_EQ(ops(Json::parse(pull_text(restarted, services_))), std::vector<std::string>{"p2"});

  // Once everything is confirmed, a further restart hands nothing.
  confirm(second["lot"]);
  SharedHostState quiet;
  restart(quiet);
  const Json none = Json::parse(pull_text(quiet, services_));
  EXPECT_TRUE(none["mutations"].empty());
  EXPECT_TRUE(none["comptes_maj"].is_null());
  EXPECT_TRUE(none["invitations_maj"].is_null());
}

// What the phones and the owner can see of the state, tables included.
Json visible_state(const SharingState& state) {
  // Gathers every value a phone or the owner can observe, so comparing before and after a refused
  // call shows it left no trace. The remembered operations are copied into a vector of strings.
  return Json{{"tables", state.tables},
              {"tombstones", state.tombstones},
              {"mutations", state.mutations},
              {"applied", std::vector<std::string>(state.applied_op_uuids.begin(),
                                                   state.applied_op_uuids.end())},
              {"revision", state.revision},
              {"sequence", state.sequence},
              {"comptes", state.comptes},
              {"invitations", state.invitations},
              {"sessions", state.sessions},
              {"comptes_modifies", state.comptes_modifies},
              {"invitations_modifiees", state.invitations_modifiees},
              {"pending", pending_to_json(state)}};
}

std::string file_text(const std::filesystem::path& file) {
  // Reads the whole file as bytes. A missing file gives an empty string, because the stream fails
  // to open and the iterators meet at once.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& file, const std::string& text) {
  // Truncates and rewrites the whole file, so damaged text replaces the original entirely.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A folder in the place of one of the files: no write can replace it, not even an
// administrator's.
void block(const std::filesystem::path& file) {
  // remove returns false without error when nothing is there, so a file not yet written can be
  // blocked too.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
}

void unblock(const std::filesystem::path& file) {
  // remove_all, because the blocking path is a directory.
  std::filesystem::remove_all(file);
}

// The message expected from any route whose write was refused. Nothing may have changed in memory
// or on disk.
constexpr std::string_view kNotStored =
    "Écriture impossible sur le disque de l'appareil maître : rien n'a été enregistré. "
    "Réessayez dans un instant.";

TEST_F(SharingFiles, AChangeThePendingFileCannotTakeIsRefusedAndTakenBack) {
  const std::string awa = sign_in("awa", "p1", "m1");
  ASSERT_EQ(mutate(awa, {{"type", "upsert"},
                         {"table", "actes"},
                         {"op_uuid", "k0"},
                         {"record", {{"id", "r5"}, {"objet", "avant"}}}})
                .status,
            200);
  // An existing record, a new record, a new table, a deletion of the record u1 just wrote (version
  // 5 by operation u1, since r4 started at 4), and a deletion of an absent record.
  const Json cases = Json::parse(R"([
    {"type": "upsert", "table": "actes", "op_uuid": "u1", "record": {"id": "r4", "objet": "x"}},
    {"type": "upsert", "table": "actes", "op_uuid": "u2", "record": {"id": "r9", "objet": "x"}},
    {"type": "upsert", "table": "courriers", "op_uuid": "u3", "record": {"id": "c1"}},
    {"type": "delete", "table": "actes", "op_uuid": "u4", "id": "r4", "base_version": 5, "base_op_uuid": "u1"},
    {"type": "delete", "table": "actes", "op_uuid": "u5", "id": "absent"}
  ])");
  for (const Json& change : cases) {
    SCOPED_TRACE(change.dump());
    // The state file is also captured, to show the refused change was not written there as
    // applied.
    const std::string state_before = file_text(folder_ / "wifi_state.json");
    const Json before = visible_state(shared_.state);
    const Json copy_before = call("GET", "/api/wifi/snapshot", nullptr, awa).body;
    block(folder_ / "wifi_pending.json");
    const Reply refused = mutate(awa, change);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body["erreur"], kNotStored);
    EXPECT_EQ(visible_state(shared_.state), before);
    EXPECT_EQ(call("GET", "/api/wifi/snapshot", nullptr, awa).body, copy_before);
    // Nothing reached the disk as applied either.
    EXPECT_EQ(file_text(folder_ / "wifi_state.json"), state_before);

    // Once the disk takes it, the phone's resend is a new change, not a replay.
    unblock(folder_ / "wifi_pending.json");
    const Reply accepted = mutate(awa, change);
    EXPECT_EQ(accepted.status, 200);
    // A refused attempt is not remembered. The same op_uuid is therefore applied as new, not
    // answered as idempotent.
    EXPECT_FALSE(accepted.body.contains("idempotent"));
  }
}

TEST_F(SharingFiles, OnceThePendingFileHoldsAChangeItIsAccepted) {
  const std::string bob = sign_in("bob", "p2");
  // Only the state file is blocked. The pending file still takes the change.
  block(folder_ / "wifi_state.json");
  const Reply r = mutate(
      bob, {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "s1"}, {"record", {{"id", "s1"}}}});
  EXPECT_EQ(r.status, 200);
  // The change was written to the pending file, which is enough for acceptance.
  EXPECT_NE(file_text(folder_ / "wifi_pending.json").find(R"("op_uuid":"s1")"), std::string::npos);
  // Within this run the resend is still a replay.
  EXPECT_TRUE(
      mutate(
          bob,
          {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "s1"}, {"record", {{"id", "s1"}}}})
          .body.value("idempotent", false));
}

TEST_F(SharingFiles, SignInsJoinsAndFirstAccessesTheFilesCannotKeepAreTakenBack) {
  const Json first_access{{"identifiant", "neo"},          {"pin_hash_hex", "p6"},
                          {"mot_de_passe_hash_hex", "m6"}, {"nouveau_sel_hex", "ns"},
                          {"nouveau_pin_hash_hex", "np"},  {"nouveau_mdp_hash_hex", "nm"},
                          {"code_invite", "123456"}};
  const Json plain{{"identifiant", "bob"}, {"pin_hash_hex", "p2"}};
  struct Case {
    const char* blocked;
    const char* path;
    Json body;
  };
  const std::array<Case, 5> cases{{
      {"wifi_pending.json", "/api/wifi/rejoindre", {{"code", "123456"}}},
      {"wifi_pending.json", "/api/wifi/login", first_access},
      {"wifi_state.json", "/api/wifi/login", first_access},
      {"wifi_state.json", "/api/wifi/login", plain},
      {"wifi_state.json", "/api/wifi/rejoindre", {{"code", "444444"}}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.blocked) + " " + c.path + " " + c.body.dump());
    // Each case starts from a new host state and an empty folder, so one case's files cannot
    // affect the next.
    SharedHostState shared;
    std::ignore = publish_snapshot(shared, owner_snapshot().dump());
    shared.state.pending_restored = true;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const Json before = visible_state(shared.state);
    block(folder_ / c.blocked);
    const Reply refused = call_on(shared, "POST", c.path, c.body);
    // The path is unblocked right after the refused call, so the retry below meets a writable
    // folder.
    unblock(folder_ / c.blocked);
    // A join needs no session: the state file does not matter to it.
    if (std::string_view(c.path) == "/api/wifi/rejoindre" &&
        std::string_view(c.blocked) == "wifi_state.json") {
      EXPECT_EQ(refused.status, 200);
      continue;
    }
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body["erreur"], kNotStored);
    // The refused sign-in or join left accounts, invitations, sessions and pending state exactly
    // as before.
    EXPECT_EQ(visible_state(shared.state), before);
    // The pending file, written before the state file failed, follows the memory again.
    if (std::filesystem::exists(folder_ / "wifi_pending.json")) {
      EXPECT_EQ(file_text(folder_ / "wifi_pending.json").find(R"("np")"), std::string::npos);
    }
    // The same request succeeds once the disk takes writes again.
    EXPECT_EQ(call_on(shared, "POST", c.path, c.body).status, 200);
  }
}

TEST_F(SharingFiles, AConfirmationTheFileCannotKeepLeavesTheChangesWaiting) {
  const std::string bob = sign_in("bob", "p2");
  ASSERT_EQ(
      mutate(
          bob,
          {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "w1"}, {"record", {{"id", "w1"}}}})
          .status,
      200);
  const Json pulled = pull();
  block(folder_ / "wifi_pending.json");
  // The confirmation throws CommandFailure with kConfirmationNotStored instead of reporting the
  // lot as removed.
  try {
    confirm(pulled["lot"]);
    ADD_FAILURE() << "confirmation accepted";
  } catch (const CommandFailure& e) {
    EXPECT_EQ(std::string(e.what()), kConfirmationNotStored);
  }
  unblock(folder_ / "wifi_pending.json");
  // The change is still waiting, and the same mark confirms it once the file can be written.
  EXPECT_EQ(pull()["mutations"].size(), 1U);
  EXPECT_EQ(confirm(pulled["lot"])["restantes"], 0);
}

// Lists the files set aside for one stem: names starting with the stem followed by ".illisible-".
std::vector<std::filesystem::path> set_aside_in(const std::filesystem::path& folder,
                                                std::string_view stem) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(std::string(stem) + ".illisible-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST_F(SharingFiles, ADamagedPendingFileIsSetAsideAndItsChangesAreTakenAgain) {
  const auto cut_in_half = [](std::string& text) { text.resize(text.size() / 2); };
  const auto emptied = [](std::string& text) { text.clear(); };
  // Still JSON, another record's id: only the seal tells.
  const auto one_byte = [](std::string& text) { text[text.find(R"("id":"d1")") + 7] = '7'; };
  const std::array<std::pair<const char*, std::function<void(std::string&)>>, 3> damages{
      {{"cut in half", cut_in_half}, {"emptied", emptied}, {"one byte changed", one_byte}}};
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(folder_);
    // A first process signs c2 in and saves one change, which gives real files to damage.
    SharedHostState first;
    std::ignore = publish_snapshot(first, owner_snapshot().dump());
    first.state.pending_restored = true;
    const std::string bob =
        call_on(first, "POST", "/api/wifi/login", {{"identifiant", "bob"}, {"pin_hash_hex", "p2"}})
            .body.value("token", "");
    const Json change{
        {"type", "upsert"}, {"table", "actes"}, {"op_uuid", "d1"}, {"record", {{"id", "d1"}}}};
    ASSERT_EQ(call_on(first, "POST", "/api/wifi/mutate", change, bob).status, 200);
    std::string text = file_text(folder_ / "wifi_pending.json");
    damage(text);
    write_text(folder_ / "wifi_pending.json", text);

    // A new process starts sharing on these files.
    SharedHostState restarted;
    std::ignore = publish_snapshot(restarted, owner_snapshot().dump());
    services_.files.load_state(restarted.state, now_);
    services_.files.restore_pending_once(restarted.state);
    // A second load, as after stopping and starting again, must not set aside the file a second
    // time. One copy is expected.
    services_.files.load_state(restarted.state, now_);  // stopped and started again
    EXPECT_TRUE(restarted.state.mutations.empty());
    const auto aside = set_aside_in(folder_, "wifi_pending");
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(file_text(aside[0]), text);
    // The damaged file was moved aside, not copied, so no pending file remains under its usual
    // name.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "wifi_pending.json"));
    // The status lists the unreadable file by name, along with the full path of its set-aside
    // copy.
    const Json status = sharing_status(restarted.state, true, now_);
    ASSERT_EQ(status["fichiers_illisibles"].size(), 1U);
    EXPECT_EQ(status["fichiers_illisibles"][0]["fichier"], "wifi_pending.json");
    EXPECT_EQ(status["fichiers_illisibles"][0]["mis_de_cote"], aside[0].string());

    // The phone still has its session and sends its change again: taken, not a replay.
    const Reply resent = call_on(restarted, "POST", "/api/wifi/mutate", change, bob);
    EXPECT_EQ(resent.status, 200);
    EXPECT_FALSE(resent.body.contains("idempotent"));
    EXPECT_EQ(file_text(aside[0]), text);  // the new pending file went beside it
    EXPECT_EQ(set_aside_in(folder_, "wifi_pending").size(), 1U);
  }
}

TEST_F(SharingFiles, ADamagedStateFileSignsThePhonesOutAndIsSetAside) {
  const std::string bob = sign_in("bob", "p2");
  ASSERT_EQ(
      mutate(
          bob,
          {{"type", "upsert"}, {"table", "actes"}, {"op_uuid", "e1"}, {"record", {{"id", "e1"}}}})
          .status,
      200);
  std::string text = file_text(folder_ / "wifi_state.json");
  // The first character after "revision": becomes 9, so the file still parses but its content no
  // longer matches its seal.
  text[text.find(R"("revision":)") + 11] = '9';
  write_text(folder_ / "wifi_state.json", text);

  SharedHostState restarted;
  std::ignore = publish_snapshot(restarted, owner_snapshot().dump());
  services_.files.load_state(restarted.state, now_);
  services_.files.restore_pending_once(restarted.state);
  // A damaged state file loses every session, so phones must sign in again. The pending file is
  // read on its own.
  EXPECT_TRUE(restarted.state.sessions.empty());
  EXPECT_EQ(restarted.state.mutations.size(), 1U);  // the pending file was whole
  const auto aside = set_aside_in(folder_, "wifi_state");
  ASSERT_EQ(aside.size(), 1U);
  EXPECT_EQ(file_text(aside[0]), text);
  EXPECT_EQ(call_on(restarted, "GET", "/api/wifi/snapshot", nullptr, bob).status, 401);
  EXPECT_EQ(sharing_status(restarted.state, true, now_)["fichiers_illisibles"][0]["fichier"],
            "wifi_state.json");
}

TEST(UnreadableCopyName, SaysWhatAndWhenAndNeverTakesAnExistingName) {
  // A folder of its own named by process id, since this test has no fixture.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("mavelo-unreadable-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path first = unreadable_copy_name(folder, "wifi_pending.json", kStart);
  // The name is the stem, ".illisible-", the clock time to the second and the extension.
  EXPECT_EQ(first.filename(), "wifi_pending.illisible-2026-01-31-080509.json");
  write_text(first, "x");
  // That name now exists, so -2 is added before the extension.
  EXPECT_EQ(unreadable_copy_name(folder, "wifi_pending.json", kStart).filename(),
            "wifi_pending.illisible-2026-01-31-080509-2.json");
  std::filesystem::remove_all(folder);
}

TEST_F(SharingFiles, ALogoutWithoutAnOpenSessionWritesNothing) {
  const std::string bob = sign_in("bob", "p2");
  std::filesystem::remove(folder_ / "wifi_state.json");
  // An empty token, an unknown token and an altered one all get 200, yet none writes the state
  // file.
  for (const std::string& token : {std::string(), std::string(64, 'f'), bob + "x"}) {
    EXPECT_EQ(call("POST", "/api/wifi/logout", nullptr, token).status, 200);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "wifi_state.json"));
  // Closing an open session writes the state file.
  ASSERT_EQ(call("POST", "/api/wifi/logout", nullptr, bob).status, 200);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "wifi_state.json"));
  std::filesystem::remove(folder_ / "wifi_state.json");
  // Closing the same session again finds nothing open and writes nothing.
  ASSERT_EQ(call("POST", "/api/wifi/logout", nullptr, bob).status, 200);  // already closed
  EXPECT_FALSE(std::filesystem::exists(folder_ / "wifi_state.json"));
}

TEST_F(SharingFiles, RestartingSharingIsNotInactivity) {
  const std::string bob = sign_in("bob", "p2");
  const auto read_copy = [&](SharedHostState& shared) {
    return call_on(shared, "GET", "/api/wifi/snapshot", nullptr, bob).status;
  };
  // The phone reads every 10 s for a little over four minutes; its last reads are not all
  // written to the file yet.
  for (int i = 0; i < 25; ++i) {
    // 25 reads, 10 s apart, move the clock 250 s.
    now_ += 10'000;
    ASSERT_EQ(read_copy(shared_), 200);
  }
  const std::int64_t last_read = now_;

  // Stopped and started again in the same process, just under five minutes later: the
  // start reloads the file, which must not bring back an older activity time.
  now_ = last_read + kSessionIdleMs.count() - 5'000;
  // Reloads into the state that still holds the session, as a stop and start in one process does.
  services_.files.load_state(shared_.state, now_);
  EXPECT_EQ(read_copy(shared_), 200);

  // The process itself restarted: the file is at most half a minute behind.
  SharedHostState restarted;
  std::ignore = publish_snapshot(restarted, owner_snapshot().dump());
  services_.files.load_state(restarted.state, now_);
  // This read comes kSessionIdleMs - kActivityStoredEveryMs after the restarted process loaded the
  // file, and it is still accepted.
  now_ += kSessionIdleMs.count() - kActivityStoredEveryMs.count();
  EXPECT_EQ(read_copy(restarted), 200);

  // A session left idle is not revived by a restart.
  now_ += kSessionIdleMs.count() + 1;
  // Loading into a state that already holds the session keeps that session's own activity time. A
  // session idle past the limit therefore stays expired.
  services_.files.load_state(shared_.state, now_);
  EXPECT_EQ(read_copy(shared_), 401);
}

}  // namespace
}  // namespace mavelo::lan
