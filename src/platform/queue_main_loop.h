// A main loop without a window system: a task queue run by whichever thread calls `run`.
// The headless host runs it on its main thread; tests pump it with `run_until`.
//
// Thread-safety: `post` and `quit` from any thread; `run`, `run_until` and `run_pending` from
// one thread at a time (the one that plays the main thread). A task may post further tasks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/main_loop.h"

namespace kestry::platform {

class QueueMainLoop final : public MainLoop {
 public:
  void post(std::function<void()> task) override;

  // Runs tasks as they come until `quit` is called; returns after the task that called it.
  void run();
  void quit();

  // Runs tasks until `done()` is true (checked before each task and after it) or `timeout`
  // has passed without it; answers `done()`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Runs tasks until the queue is empty, including the tasks that they post.
  void run_pending();

 private:
  // Waits until a task is queued, `quit` was called or `deadline` passed; the task or none.
  std::function<void()> next(std::chrono::steady_clock::time_point deadline);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
};

}  // namespace kestry::platform
