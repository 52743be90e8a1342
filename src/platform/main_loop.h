// The main thread's loop as the core sees it: a queue of tasks that run one after another on
// the thread that owns the window system (the GLib loop in the program, the host's own loop in
// `kestry-invoke` and the tests).
//
// Thread-safety: `post` may be called from any thread, also from a running task. Tasks run in
// the order of the `post` calls; two posts from two threads are ordered by which came first.
#pragma once

#include <functional>

namespace kestry::platform {

class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Runs `task` on the main thread after every task posted before it.
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace kestry::platform
