#include "request_router.h"

#include <array>
#include <optional>
#include <tuple>
#include <utility>

#include "account_routes.h"
#include "bounded_json.h"
#include "sessions.h"
#include "snapshot_routes.h"
#include "state_checkpoint.h"
#include "static_delivery.h"

namespace mavelo::lan {

namespace {

struct ApiRoute {
  std::string_view method;
  std::string_view path;
};

constexpr std::array<ApiRoute, 7> kApiRoutes{{
    {"GET", "/api/wifi/info"},
    {"GET", "/api/wifi/salt"},
    {"POST", "/api/wifi/rejoindre"},
    {"POST", "/api/wifi/login"},
    {"POST", "/api/wifi/logout"},
    {"GET", "/api/wifi/snapshot"},
    {"POST", "/api/wifi/mutate"},
}};

constexpr std::string_view kNotStored =
    "Écriture impossible sur le disque de l'appareil maître : rien n'a été enregistré. "
    "Réessayez dans un instant.";

// The routes whose answer promises something kept in the state files: a change, a first
// access, an invitation's status, a new session. A sign-out is kept in memory whatever
// the disk says, and reads promise nothing.
bool may_change_what_phones_rely_on(std::string_view path) {
  return path == "/api/wifi/mutate" || path == "/api/wifi/login" || path == "/api/wifi/rejoindre";
}

// A body that is not JSON, not an object, or nested too deep counts as an empty object.
Json parse_body(std::string_view body) {
  Json parsed = parse_bounded(body, kMaxBodyDepth);
  return parsed.is_object() ? std::move(parsed) : Json::object();
}

RouteOutcome dispatch(SharingState& state, const SharingServices& services,
                      const HttpRequest& request, Json& body) {
  const std::string_view path = request.path;
  if (path == "/api/wifi/info") return route_info(state);
  if (path == "/api/wifi/salt") return route_salt(state, request.query);
  const std::int64_t now = services.now();
  const std::string& client = request.client_address;
  if (path == "/api/wifi/rejoindre") return route_rejoindre(state, body, now, client);
  if (path == "/api/wifi/login") return route_login(state, body, now, services.new_token, client);
  if (path == "/api/wifi/logout") return route_logout(state, request.bearer);

  const SessionCheck check = check_session(state, request.bearer, now);
  if (const auto* refused = std::get_if<SessionRefusal>(&check)) {
    return {refusal(401, refused->message)};
  }
  const Json& account = *std::get<const Json*>(check);
  RouteOutcome outcome = path == "/api/wifi/snapshot"
                             ? route_snapshot(state, account, request.if_none_match)
                             : route_mutate(state, account, body, now);
  // The activity the check just recorded reaches the file now and then, so that a restart
  // of the process does not count as the collaborators' inactivity.
  if (now - state.state_stored_ms >= kActivityStoredEveryMs.count()) outcome.store_state = true;
  return outcome;
}

}  // namespace

bool is_api_route(std::string_view method, std::string_view path) {
  for (const ApiRoute& route : kApiRoutes) {
    if (route.method == method && route.path == path) return true;
  }
  return false;
}

HttpResponse serve_request(SharedHostState& shared, const SharingServices& services,
                           const AssetTable& assets, const HttpRequest& request) {
  if (request.method == "OPTIONS") return text_response(204, "");
  if (is_api_route(request.method, request.path)) {
    Json body = request.method == "POST" ? parse_body(request.body) : Json::object();
    const std::lock_guard lock(shared.mutex);
    SharingState& state = shared.state;
    services.files.restore_pending_once(state);
    std::optional<StateCheckpoint> before;
    if (may_change_what_phones_rely_on(request.path)) before.emplace(state, request.path, body);
    RouteOutcome outcome = dispatch(state, services, request, body);
    // The queue goes to disk before the applied operation ids, and these only once the
    // queue holds the change: a crash between the two can make a retried change arrive
    // twice (harmless, the owner ignores a replayed op_uuid) but never lose it.
    const bool pending_kept = !outcome.store_pending || services.files.store_pending(state);
    bool state_kept = true;
    if (pending_kept && outcome.store_state) {
      state_kept = services.files.store_state(state);
      if (state_kept) state.state_stored_ms = services.now();
    }
    if (before && (!pending_kept || (outcome.state_required && !state_kept))) {
      before->restore(state);
      // The pending file may hold what was just taken back: it follows the memory again
      // if it can (if not, a change in it comes to the owner once more, which is harmless).
      if (pending_kept && outcome.store_pending) std::ignore = services.files.store_pending(state);
      if (outcome.response.status / 100 == 2) return refusal(503, kNotStored);
    }
    return std::move(outcome.response);
  }
  if (request.method == "GET" || request.method == "HEAD") {
    return deliver_static(assets, request.path, request.accepts_gzip);
  }
  return text_response(405, "Method Not Allowed");
}

}  // namespace mavelo::lan
