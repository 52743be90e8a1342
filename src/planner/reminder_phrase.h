// The words of an announced reminder and the memory of what was announced.
//
//   format_reminder_when("14:30", "2025-03-01", now on 1 March)  -> "Today at 2:30 PM"
//   format_reminder_when("2025-03-01", "2025-03-01", now on 2 March) -> "Mar 1"
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "db/reminder_rows.h"
#include "db/reminder_time.h"

namespace kestry::planner {

// Reminder key -> Unix second at which it was announced.
using AnnouncedReminders = std::map<std::string, int64_t>;

// "Today at 9:30 AM", "Tomorrow", "Dec 25 at 8:00 AM" ...; the time text itself (or the date
// when the time is empty) when no moment can be read.
std::string format_reminder_when(const std::string& time, const std::optional<std::string>& date,
                                 const db::LocalMoment& now);

// id:date:time:today, so that a reminder still due on a new day is announced again.
std::string announced_key(const db::Reminder& reminder, const std::string& today);

// Drops every key announced a whole day (86400 s) or more before `unix_now`.
void prune_announced_reminders(AnnouncedReminders& announced, int64_t unix_now);

// "EVENT • Today at 10:00 AM": the item type in upper case and the phrase of its time, read
// with today's date when the reminder has none.
std::string notification_body(const db::Reminder& reminder, const db::LocalMoment& now);

}  // namespace kestry::planner
