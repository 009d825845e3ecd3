// What an API route hands back to the connection: the response, and which files
// must be stored before it is written.
#pragma once

#include "http_response.h"

namespace mavelo::lan {

struct RouteOutcome {
  HttpResponse response;
  bool store_state = false;    // sessions, applied operations, revision
  bool store_pending = false;  // changes waiting for the owner's pull
  // The answer hands out what only the state file keeps (a new session): it stands only
  // once that file is stored. Otherwise the pending file alone carries what was accepted.
  bool state_required = false;
};

}  // namespace mavelo::lan
