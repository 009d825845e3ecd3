// The LAN sharing state owned by the host for the life of the process: one record
// behind one mutex, and the server's running flag beside it.
#pragma once

#include <atomic>
#include <mutex>

namespace mavelo::lan {

struct SharingState {};

struct SharedHostState {
  std::mutex mutex;  // guards `state` for a whole command or route
  SharingState state;
  std::atomic<bool> running{false};
};

}  // namespace mavelo::lan
