// The reminder loop: from the program's start until the shut-down token is cancelled, one
// announcing pass every 20 seconds, the first at once. Passes run on the blocking pool (they
// read the database and wait, boundedly, for the window's answers); a pass that outlasts its
// period is followed at once by the next, so no period is skipped. Between passes the loop
// looks at the token often, so a cancelled token ends it within the current wait.
//
// Thread-safety: `start_reminder_loop` may be called from any thread; the loop runs on the
// runtime's io threads and owns its memory of announced reminders.
#pragma once

#include <chrono>
#include <future>
#include <memory>

#include "app/app_handle.h"
#include "app/shutdown_token.h"
#include "platform/notifier.h"

namespace kestry::app {

inline constexpr std::chrono::milliseconds kReminderPeriod{20000};
// How often a waiting loop looks at the shut-down token.
inline constexpr std::chrono::milliseconds kReminderTokenPoll{100};

// Starts the loop on `app`'s runtime and returns; the future is ready once the loop ended.
// `notifier` outlives the loop.
std::future<void> start_reminder_loop(AppHandle& app, platform::Notifier& notifier,
                                      std::shared_ptr<ShutdownToken> token,
                                      std::chrono::milliseconds period = kReminderPeriod);

}  // namespace kestry::app
