// Handing a file or a link to the user's default program for it.
#pragma once

#include <chrono>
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

// Like start_detached, then waits up to `patience` for the program to end. An exit
// status other than 0 within that time is returned as an error (the error's message
// says why, in French); a program still running at the end counts as started, since
// some openers only return once the program they opened is closed.
[[nodiscard]] std::error_code start_and_check(const std::vector<std::string>& argv,
                                              std::chrono::milliseconds patience);

// Hands a file to the user's default program for it and reports the opener's failure
// (for instance no program for that kind of file) instead of dropping it.
[[nodiscard]] std::error_code open_file_checked(const std::string& file);

}  // namespace mavelo::platform
