// Handing a file or a link to the user's default program for it.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace mavelo::platform {

// Opens `target` (a file path or a link) with the user's default program, detached
// from this process and without a console or terminal. `target` is passed as one
// argument, never through a command interpreter. Returns the system's error when the
// opener could not be started; what the opened program does afterwards is not awaited.
[[nodiscard]] std::error_code open_with_default_program(const std::string& target);

// Starts `argv[0]` (looked up in PATH) with the arguments `argv`, detached: its own
// session, standard streams on the null device, reaped in the background.
[[nodiscard]] std::error_code start_detached(const std::vector<std::string>& argv);

}  // namespace mavelo::platform
