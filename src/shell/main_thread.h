// The GLib main loop's thread: everything GTK and WebKit is touched there only.
//
// `post_to_main` queues a task behind everything posted before it, from any thread.
// `call_on_main` runs a task there and waits for its result; on the main thread it runs the
// task at once. The main thread never waits for another thread, so the wait cannot deadlock.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>

namespace kestry::shell {

// Called once, on the thread that runs the main loop, before any other thread posts.
void mark_main_thread();
bool on_main_thread();

void post_to_main(std::function<void()> task);
void post_to_main_after(unsigned milliseconds, std::function<void()> task);

template <class F>
auto call_on_main(F task) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (on_main_thread()) return task();
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  post_to_main([promise, task = std::move(task)]() mutable {
    if constexpr (std::is_void_v<R>) {
      task();
      promise->set_value();
    } else {
      promise->set_value(task());
    }
  });
  return future.get();
}

// As `call_on_main` for a task with a result, waiting at most `wait`: nothing when the main
// loop did not answer in time (it may still run the task later; the result is then dropped).
template <class F>
auto call_on_main_within(std::chrono::milliseconds wait, F task)
    -> std::optional<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  if (on_main_thread()) return task();
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  post_to_main([promise, task = std::move(task)]() mutable { promise->set_value(task()); });
  if (future.wait_for(wait) != std::future_status::ready) return std::nullopt;
  return future.get();
}

}  // namespace kestry::shell
