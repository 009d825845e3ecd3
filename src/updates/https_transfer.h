// The one thing each platform's HTTPS client does itself: a single GET, from the first
// connection to the last byte of the body, under the rules `https_client.h` states. What
// becomes of the body (kept as text, written to a file) is decided once, above it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "https_client.h"

namespace mavelo::updates {

// Takes each piece of the body as it arrives; a non-empty answer abandons the transfer
// with that text as its error.
using BodySink = std::function<std::string(std::string_view piece)>;

struct TransferOutcome {
  std::string error;  // empty: the whole answer came and every piece was taken
  int status = 0;     // the HTTP status, when the answer came
};

// `progress`, when set, hears how much of the body arrived and how much was announced.
[[nodiscard]] TransferOutcome transfer(const std::string& url, const RequestOptions& options,
                                       const HttpsTrust& trust, const BodySink& sink,
                                       const ProgressFn& progress);

}  // namespace mavelo::updates
