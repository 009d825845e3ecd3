// What an API route hands back to the connection: the response, and which files
// must be stored before it is written.
#pragma once

#include "http_response.h"

namespace mavelo::lan {

struct RouteOutcome {
  HttpResponse response;
  bool store_state = false;    // sessions, applied operations, revision
  bool store_pending = false;  // changes waiting for the owner's pull
};

}  // namespace mavelo::lan
