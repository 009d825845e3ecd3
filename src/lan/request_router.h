// Routing of one request: OPTIONS, the API routes (under the sharing-state mutex,
// held until the response is written), the UI's files and page, and 405 for the rest.
#pragma once

#include <functional>
#include <string_view>

#include "asset_table.h"
#include "clock.h"
#include "http_request.h"
#include "http_response.h"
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

using ResponseWriter = std::function<void(const HttpResponse&)>;

// True for the method and path of one of the seven API routes.
[[nodiscard]] bool is_api_route(std::string_view method, std::string_view path);

// Serves `request` and hands the response to `write`. For an API route the mutex is
// taken once and held until `write` has returned.
void serve_request(SharedHostState& shared, const SharingServices& services,
                   const AssetTable& assets, const HttpRequest& request,
                   const ResponseWriter& write);

}  // namespace mavelo::lan
