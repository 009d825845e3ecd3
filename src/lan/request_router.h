// Routing of one request: OPTIONS, the API routes (under the sharing-state mutex), the
// UI's files and page, and 405 for the rest.
#pragma once

#include <string_view>

#include "asset_table.h"
#include "clock.h"
#include "http_request.h"
#include "http_response.h"
#include "lan_limits.h"
#include "session_token.h"
#include "sharing_state.h"
#include "state_file.h"

namespace mavelo::lan {

// What the sharing routes need from the outside world, injectable for tests.
struct SharingServices {
  Clock now = system_now_ms;
  TokenSource new_token = new_session_token;
  StateFiles files{{}};
};

// True for the method and path of one of the seven API routes.
[[nodiscard]] bool is_api_route(std::string_view method, std::string_view path);

// Serves `request`. For an API route the mutex is taken once: the route runs, the state
// files are stored and the whole response is built under it, so the response shows one
// consistent state; it is released before the response goes to a client that may read
// slowly. A change, a join or a sign-in whose files cannot be stored is taken back and
// answered 503, which the phones treat as a passing failure and try again.
[[nodiscard]] HttpResponse serve_request(SharedHostState& shared, const SharingServices& services,
                                         const AssetTable& assets, const HttpRequest& request);

}  // namespace mavelo::lan
