// Every bound the sharing server puts on what comes from the local network, in one place:
// why each is that value and what happens at it. Durations are std::chrono durations
// (the sharing clock's milliseconds are their `.count()`), sizes are bytes written in KiB
// and MiB, counts are plain numbers. The headers of the parts that apply them include
// this one.
#pragma once

#include <chrono>
#include <cstddef>

#include "bounded_json.h"

namespace mavelo::lan {

// ---- connections (connection_loop.h) ----

// Silence allowed on a read or a write.
inline constexpr std::chrono::milliseconds kIoTimeout = std::chrono::seconds{5};
// Time allowed for a whole request and for a whole response, however the client paces
// its bytes.
inline constexpr std::chrono::milliseconds kRequestReadDeadline = std::chrono::seconds{20};
inline constexpr std::chrono::milliseconds kResponseWriteDeadline = std::chrono::seconds{30};
// Open connections; at the limit a new one takes the place of the oldest still sending
// its request.
inline constexpr std::size_t kMaxOpenConnections = 512;
// Request bytes held for all connections together; past it, bodies wait in the system's
// buffers until room is made.
inline constexpr std::size_t kMaxBufferedBytes = std::size_t{64} * 1024 * 1024;
// Threads serving complete requests; reading and slow writing never take one.
inline constexpr unsigned kRequestWorkers = 4;
// Requests one connection may carry. A phone then loads the page's files over the few
// connections it opens rather than one connection each (on a Wi-Fi with 150 ms of latency,
// every new connection costs a round trip before its first byte); past the count the
// answer says "Connection: close", so no client holds a connection for ever. Between two
// requests a kept connection waits at most the read silence above (kIoTimeout, told to
// the client as its Keep-Alive timeout), and at the connection limit an idle kept
// connection is the first to make room. 1 serves one request per connection.
inline constexpr unsigned kMaxRequestsPerConnection = 32;
// Ports tried, from the one asked for upwards, when it is taken by another program.
inline constexpr int kPortsTried = 10;

// ---- one request (http_request.h) ----

// The request line and headers together, up to the empty line; a longer head is refused
// as malformed, so a client cannot make the server hold an endless head.
inline constexpr std::size_t kMaxHeaderBlock = std::size_t{64} * 1024 - 1;
// A request body; a larger announced length is read as this many bytes.
inline constexpr std::size_t kMaxBody = std::size_t{4} * 1024 * 1024;
// Longest If-None-Match value kept (a tag of ours is 19 characters); the rest is ignored.
inline constexpr std::size_t kMaxEntityTag = 128;
// Nesting of JSON bodies and documents: `kMaxBodyDepth` and `kMaxDocumentDepth`, in
// bounded_json.h, where the windows' calls from the page are bounded by the same rule.
using ::mavelo::kMaxBodyDepth;
using ::mavelo::kMaxDocumentDepth;
// Characters of a device label kept from a sign-in; the rest is cut.
inline constexpr std::size_t kDeviceLabelMax = 80;

// ---- sessions (sessions.h) ----

// A session ends a day after its sign-in, whatever its use.
inline constexpr std::chrono::milliseconds kSessionLifetimeMs = std::chrono::hours{24};
// A session unused this long ends.
inline constexpr std::chrono::milliseconds kSessionIdleMs = std::chrono::minutes{5};
// Session activity is written to the state file at most this often (and with every other
// store).
inline constexpr std::chrono::milliseconds kActivityStoredEveryMs = std::chrono::seconds{30};

// ---- sign-in attempts (sign_in_throttle.h) ----

// Failures in a row after which further sign-in attempts from one address are held back.
inline constexpr int kFreeSignInFailures = 5;
// Hold-back after the last allowed failure; doubles with each further failure.
inline constexpr std::chrono::milliseconds kFirstSignInDelayMs = std::chrono::seconds{30};
inline constexpr std::chrono::milliseconds kLongestSignInDelayMs = std::chrono::minutes{15};
// The limit on one identifier from every address together: it allows more failures and
// holds back for less, so that someone failing on purpose elsewhere cannot keep the
// collaborator out for long, yet guessing from many addresses stays slow.
inline constexpr int kFreeIdentifierFailures = 20;
inline constexpr std::chrono::milliseconds kLongestIdentifierDelayMs = std::chrono::minutes{5};
// Wrong invitation codes from one address.
inline constexpr int kFreeInvitationFailures = 5;
// Keys tracked at once; the oldest entry is forgotten beyond that.
inline constexpr std::size_t kTrackedIdentifiers = 4096;

// ---- changes (applied_operations.h) ----

// Applied operation identifiers kept after an accepted upsert; a change made on a copy
// older than what they cover is refused rather than risk applying it twice.
inline constexpr std::size_t kAppliedOpsKept = 1000;

}  // namespace mavelo::lan
