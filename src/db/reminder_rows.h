// Reminders: which tasks and events are due at a moment, and their silence state.
//
// `notification_dismissed`: NULL or 0 active, 1 dismissed for good, a larger value muted until
// that Unix second. A collection first ends the mutes that have run out, under the write lock
// like every writer, then reads without it.
//
// Thread-safety: opens its own connection; callable from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/reminder_time.h"

namespace kestry::db {

struct Reminder {
  std::string id;
  std::string item_type;  // "event" or "task"
  std::string title;
  std::string time;                 // the event's start or the task's deadline, as stored
  std::optional<std::string> date;  // the event's date; none for a task
  int64_t lead_time = 0;            // minutes
  std::optional<std::string> page_id;
};

// How long after its moment an item stays due.
inline constexpr int64_t kEventDueSeconds = 7200;
inline constexpr int64_t kTaskDueSeconds = 86400;
// A task falls due this long before its moment.
inline constexpr int64_t kTaskLeadSeconds = 900;

// The due events, then the due tasks, at `reading`. Only a failure to open the database is an
// error; an item whose time cannot be read, or whose window leaves the representable range, is
// left out.
DbResult<std::vector<Reminder>> collect_due_reminders(const std::string& workspace,
                                                      const ClockReading& reading);

// `table` is "tasks" or "events"; an id without a row changes nothing.
DbStatus set_notification_dismissed(const Connection& conn, const std::string& table,
                                    const std::string& id, int64_t value);

}  // namespace kestry::db
