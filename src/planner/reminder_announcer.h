// One pass of the reminder loop: collect what is due, and announce each reminder not yet
// announced today, as the "in-app-notification" event always and as a system notification
// unless the main window is focused, visible and not minimised.
//
// Nothing fails and nothing is reported: no workspace, a failed collection, a missing window,
// unanswered window queries and a notification that cannot be shown end the step quietly. A
// key is remembered before the announcement is tried, so a failed one is not retried that day.
//
// Thread-safety: one announcer belongs to one loop; its pass runs on one thread at a time.
#pragma once

#include <chrono>

#include "planner/reminder_phrase.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "platform/shell.h"

namespace kestry::planner {

inline constexpr const char* kReminderEvent = "in-app-notification";
// How long a pass waits for the window's answers before it counts them as failed.
inline constexpr std::chrono::milliseconds kWindowStateWait{1000};

// Whether the system notification is shown for a window in `state` (a failed query showing it,
// but a failed minimised query not).
bool shows_system_notification(const platform::WindowState& state);

class ReminderAnnouncer {
 public:
  ReminderAnnouncer(platform::Shell& shell, platform::Notifier& notifier, platform::Clock& clock)
      : shell_(shell), notifier_(notifier), clock_(clock) {}

  void run_pass();

  const AnnouncedReminders& announced() const { return announced_; }

 private:
  bool main_window_watched();

  platform::Shell& shell_;
  platform::Notifier& notifier_;
  platform::Clock& clock_;
  AnnouncedReminders announced_;
};

}  // namespace kestry::planner
