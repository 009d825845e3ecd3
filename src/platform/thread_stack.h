// Runs a function on a fresh thread with a stack of the given size and waits for it.
#pragma once

#include <cstddef>
#include <functional>

namespace mavelo::platform {

// Exceptions thrown by `fn` are rethrown on the calling thread.
void run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn);

}  // namespace mavelo::platform
