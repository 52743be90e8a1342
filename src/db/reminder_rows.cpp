/*
 * Collects due items in two phases: a short one under the write lock that ends run-out mutes, then
 * a read that lets SQL filter on the silence state and tests the time windows in C++, because the
 * stored times are texts in several forms. Mutes are measured against the Unix seconds of the
 * reading, windows against its local wall clock; the two must not be mixed.
 */
#include "db/reminder_rows.h"

#include <mutex>

#include "db/query.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

// Filled by column position from the SELECT below, so the column order there and the indexes in
// the row reader must change together.
struct EventRow {
  std::string id, title;
  std::optional<std::string> date;
  std::string start_time;
  std::optional<int64_t> lead;
  std::optional<std::string> page_id;
};

// Here `deadline` is the first of the columns deadline and due_date that is not NULL.
struct TaskRow {
  std::string id, title;
  std::optional<std::string> deadline, notification_time, page_id;
};

// Due when `from` <= now <= `until`; a bound outside the range is never due.
bool due_between(const std::optional<LocalMoment>& from, const std::optional<LocalMoment>& until,
                 const LocalMoment& now) {
  return from && until && *from <= now && now <= *until;
}

// The text before the first "T", and of that the text before the first blank.
std::string date_part(const std::string& deadline) {
  // Without a 'T' or a blank, find gives npos and substr keeps the whole text: "2025-03-01T10:00"
  // and "2025-03-01" both give "2025-03-01".
  std::string part = deadline.substr(0, deadline.find('T'));
  return part.substr(0, part.find(' '));
}

}  // namespace

DbResult<std::vector<Reminder>> collect_due_reminders(const std::string& workspace,
                                                      const ClockReading& reading) {
  // Declared outside the block so that the connection, opened under the lock, outlives it.
  std::optional<DbResult<Connection>> opened;
  {
    WorkspaceWriteLock lock;
    opened.emplace(open_workspace_db(workspace));
    if (!*opened) return opened->error();
    bool reset = false;
    for (const char* table : {"events", "tasks"}) {
      // The test for more than 1 leaves items dismissed for good alone. A failed update is passed
      // over: the queries below accept run-out mutes themselves, so their items still show.
      auto changed = (*opened)->execute(std::string("UPDATE ") + table +
                                            " SET notification_dismissed = 0 WHERE "
                                            "notification_dismissed > 1 AND "
                                            "notification_dismissed <= ?1",
                                        {reading.unix_seconds});
      if (changed && *changed > 0) reset = true;
    }
    if (reset) mark_vault_dirty();
  }
  const Connection& conn = **opened;
  const LocalMoment& now = reading.local;
  std::vector<Reminder> due;

  const auto events = query_list_skipping(
      conn,
      "SELECT id, title, date, start_time, notification_lead_time, page_id FROM events WHERE "
      "notifications != 0 AND (notification_dismissed IS NULL OR notification_dismissed = 0 OR "
      "(notification_dismissed > 1 AND notification_dismissed <= ?1))",
      {reading.unix_seconds}, [](Row& row) {
        EventRow r;
        r.id = row.text(0);
        r.title = row.text(1);
        r.date = row.optional_text(2);
        r.start_time = row.text(3);
        r.lead = row.optional_integer(4);
        r.page_id = row.optional_text(5);
        return r;
      });
  for (const EventRow& e : events) {
    auto start = parse_reminder_datetime(e.start_time, e.date);
    if (!start) continue;
    const int64_t lead = e.lead.value_or(0);
    int64_t lead_seconds = 0;
    // An overflowing lead drops the item. A product that fits is a multiple of 60, so it is never
    // the lowest 64-bit value and its negation below cannot overflow.
    if (__builtin_mul_overflow(lead, int64_t{60}, &lead_seconds)) continue;
    // An event at 14:00 with a lead of 30 is due from 13:30:00 to 16:00:00, both included.
    if (!due_between(shifted(*start, -lead_seconds), shifted(*start, kEventDueSeconds), now))
      continue;
    due.push_back({e.id, "event", e.title, e.start_time, e.date, lead, e.page_id});
  }

  const auto tasks = query_list_skipping(
      conn,
      "SELECT id, title, COALESCE(deadline, due_date) AS task_deadline, notification_time, "
      "page_id FROM tasks WHERE notifications != 0 AND status NOT IN ('Done', 'done', "
      "'completed') AND (deadline IS NOT NULL OR due_date IS NOT NULL) AND "
      "(notification_dismissed IS NULL OR notification_dismissed = 0 OR "
      "(notification_dismissed > 1 AND notification_dismissed <= ?1))",
      {reading.unix_seconds}, [](Row& row) {
        TaskRow r;
        r.id = row.text(0);
        r.title = row.text(1);
        r.deadline = row.optional_text(2);
        r.notification_time = row.optional_text(3);
        r.page_id = row.optional_text(4);
        return r;
      });
  for (const TaskRow& t : tasks) {
    if (!t.deadline) continue;
    std::optional<LocalMoment> at;
    // The notification time is usually a time of day and borrows the deadline's date: "09:30" with
    // deadline "2025-03-01T18:00" gives 09:30 that day, due from 09:15 until 09:30 the next day.
    if (t.notification_time)
      at = parse_reminder_datetime(*t.notification_time, date_part(*t.deadline));
    // A missing or unreadable notification time falls back to the deadline itself; a deadline
    // holding only a date counts as 09:00.
    if (!at) at = parse_reminder_datetime(*t.deadline, std::nullopt);
    if (!at) continue;
    if (!due_between(shifted(*at, -kTaskLeadSeconds), shifted(*at, kTaskDueSeconds), now)) continue;
    // The 15 is kTaskLeadSeconds in minutes; change both together.
    due.push_back({t.id, "task", t.title, *t.deadline, std::nullopt, 15, t.page_id});
  }
  return due;
}

// The table name is joined into the SQL because a name cannot be bound, so it must be one of the
// two fixed names.
DbStatus set_notification_dismissed(const Connection& conn, const std::string& table,
                                    const std::string& id, int64_t value) {
  auto done = conn.execute("UPDATE " + table +
                               " SET notification_dismissed = ?1, updated_at = "
                               "CURRENT_TIMESTAMP WHERE id = ?2",
                           {value, id});
  if (!done) return done.error();
  return {};
}

}  // namespace kestry::db
