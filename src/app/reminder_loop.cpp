/*
 * Runs the announcing passes as one coroutine on the runtime's io context, handing each pass to
 * the blocking pool and sleeping in short steps until the next is due. The caller gets a future
 * that the completion handler fulfils when the coroutine ends.
 */
#include "app/reminder_loop.h"

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <exception>

#include "common/result.h"
#include "planner/reminder_announcer.h"

namespace kestry::app {
namespace {

asio::awaitable<void> run_reminder_loop(AppHandle& app, platform::Notifier& notifier,
                                        std::shared_ptr<ShutdownToken> token,
                                        std::chrono::milliseconds period) {
  using Clock = std::chrono::steady_clock;
  planner::ReminderAnnouncer announcer(app.platform.shell, notifier, app.platform.clock);
  asio::steady_timer timer(co_await asio::this_coro::executor);
  auto next = Clock::now();
  while (!token->cancelled()) {
    co_await app.runtime.blocking([&announcer] {
      announcer.run_pass();
      return Status{};
    });
    // Counted from the previous due time, not from now: after a first pass of 50 s with a 20 s
    // period, `next` is 20 s and then 40 s, so two passes follow without a wait.
    next += period;
    while (!token->cancelled() && Clock::now() < next) {
      // With 30 ms left the timer waits 30 ms, not the full poll step.
      timer.expires_at(std::min(next, Clock::now() + kReminderTokenPoll));
      co_await timer.async_wait(asio::use_awaitable);
    }
  }
}

}  // namespace

std::future<void> start_reminder_loop(AppHandle& app, platform::Notifier& notifier,
                                      std::shared_ptr<ShutdownToken> token,
                                      std::chrono::milliseconds period) {
  auto ended = std::make_shared<std::promise<void>>();
  auto future = ended->get_future();
  // The handler ignores the exception, so the future also becomes ready when the loop ends by
  // throwing.
  asio::co_spawn(app.runtime.io(), run_reminder_loop(app, notifier, std::move(token), period),
                 [ended](std::exception_ptr) { ended->set_value(); });
  return future;
}

}  // namespace kestry::app
