// Runs one job on a new thread with a stack of a chosen size and waits for it to end.
#pragma once

#include <cstddef>
#include <functional>

#include "common/result.h"

namespace kestry::platform {

// Fails with the system's reason when the thread cannot be created.
Status run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                std::function<void()> job);

}  // namespace kestry::platform
