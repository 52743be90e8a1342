// Detached threads that are counted while they run: the program's own background threads that
// nothing joins (the assistant's initialisation and generation) but that a host may need to see
// finish, as the headless host does before it ends at the end of its input.
//
//   if (auto started = start_counted_thread([job = std::move(job)] { run(job); }); !started)
//     log(started.message());
//
// Thread-safety: any thread. The count is never destroyed, so a thread may still end after
// `main` has returned.
#pragma once

#include <functional>

#include "common/result.h"

namespace kestry {

// Runs `body` on a new detached thread. An exception that leaves `body` is swallowed: a
// background thread has no caller to report to, and must not end the process. When the thread
// cannot be started, `body` is destroyed unrun and the error says why.
Status start_counted_thread(std::function<void()> body);

// Blocks until no counted thread runs.
void wait_for_counted_threads();

}  // namespace kestry
