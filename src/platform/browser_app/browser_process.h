// The browser process and the two pipes the host shares with it. Each platform starts
// it in its own way: descriptors 3 and 4 on POSIX, inherited handles named on the
// command line on Windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mavelo::platform::browser_app {

// A two-way byte stream (one pipe each way).
class ByteChannel {
 public:
  ByteChannel() = default;
  virtual ~ByteChannel() = default;
  ByteChannel(const ByteChannel&) = delete;
  ByteChannel& operator=(const ByteChannel&) = delete;

  // False when the other side has gone.
  virtual bool write_all(std::string_view bytes) = 0;
  // Blocks; 0 at the end of the stream.
  virtual std::size_t read_some(char* buffer, std::size_t size) = 0;
  // Ends our writing side, so the other side reads the end of the stream.
  virtual void close_writing() = 0;
};

class BrowserProcess : public ByteChannel {
 public:
  // Starts `program` with `args` (its name is added) and the debugging pipes.
  // Throws std::runtime_error with a French text when it cannot be started.
  static std::unique_ptr<BrowserProcess> start(const std::filesystem::path& program,
                                               const std::vector<std::string>& args);

  // True once the process has ended within `limit`.
  virtual bool wait_for_exit(std::chrono::milliseconds limit) = 0;
  virtual void kill() = 0;
  // The browser's own process, which owns its windows.
  [[nodiscard]] virtual std::uint32_t process_id() const = 0;
};

// The channel a test runner handed to the host on its own descriptors 3 and 4, or
// nullptr when there is none (or the platform offers no such thing).
[[nodiscard]] std::unique_ptr<ByteChannel> inherited_test_channel();

// Calls `on_request` (on a thread of its own) when the session asks the process to end
// (SIGTERM, SIGINT, or the platform's equivalent). Installed once, before other threads.
void watch_termination_requests(std::function<void()> on_request);

}  // namespace mavelo::platform::browser_app
