/*
 * Runs posted tasks in first-in, first-out order on whichever thread calls one of the run methods.
 * Posting and quitting change state under one mutex and wake a waiter; tasks run after the lock is
 * released, so a task may itself post or quit.
 */
#include "platform/queue_main_loop.h"

#include <utility>

namespace kestry::platform {

void QueueMainLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void QueueMainLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  ready_.notify_one();
}

std::function<void()> QueueMainLoop::next(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  auto wake = [&] { return quit_ || !tasks_.empty(); };
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    ready_.wait(lock, wake);
  } else {
    ready_.wait_until(lock, deadline, wake);
  }
  // An empty queue here means quit or a passed deadline; callers must test the returned function
  // before calling it.
  if (tasks_.empty()) return {};
  auto task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

void QueueMainLoop::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (quit_) {
        // Cleared so that the loop can run again; tasks still queued stay for that next run.
        quit_ = false;
        return;
      }
    }
    auto task = next(std::chrono::steady_clock::time_point::max());
    if (task) task();
  }
}

bool QueueMainLoop::run_until(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    auto task = next(deadline);
    if (task) task();
  }
  return true;
}

// Also runs tasks that are posted while it works, so it returns only once the queue is found
// empty.
void QueueMainLoop::run_pending() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace kestry::platform
