/*
 * Runs one reminder pass on a single clock reading, so that pruning, collecting, keys and wording
 * all agree on the time, even if midnight passes meanwhile.
 */
#include "planner/reminder_announcer.h"

#include "db/reminder_rows.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"

namespace kestry::planner {
namespace {

// The label of the program's one window.
constexpr const char* kMainWindow = "main";

}  // namespace

bool shows_system_notification(const platform::WindowState& state) {
  if (!state.focused.value_or(false)) return true;
  if (!state.visible.value_or(false)) return true;
  return state.minimized.value_or(false);
}

bool ReminderAnnouncer::main_window_watched() {
  auto window = shell_.window(kMainWindow);
  // Without a window nobody can be watching it, so the system notification is shown.
  if (!window) return false;
  return !shows_system_notification(window->state_within(kWindowStateWait));
}

void ReminderAnnouncer::run_pass() {
  const db::ClockReading reading = db::read_clock(clock_.now());
  const std::string today = db::local_date_text(reading.local);
  // Done before the workspace test, so old keys are dropped even while no workspace is available.
  prune_announced_reminders(announced_, reading.unix_seconds);

  auto root = initialised_workspace();
  if (!root) return;
  auto due = db::collect_due_reminders(*root, reading);
  if (!due) return;

  for (const db::Reminder& reminder : *due) {
    const std::string key = announced_key(reminder, today);
    if (announced_.contains(key)) continue;
    announced_[key] = reading.unix_seconds;
    // Asked again for each new reminder, because the window's focus can change during the pass.
    if (!main_window_watched())
      (void)notifier_.show(reminder.title, notification_body(reminder, reading.local));
    shell_.emit(kReminderEvent, to_json(reminder));
  }
}

}  // namespace kestry::planner
