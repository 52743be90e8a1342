// Calendars: the list by name, the insert, the column update, the delete that first moves the
// calendar's events to the built-in one, and the read by id.
//
// Thread-safety: runs on the caller's connection; writers hold `workspace_write_lock`.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/row.h"

namespace kestry::db {

// The calendar the schema pass keeps: never deleted, the home of every orphaned event.
inline constexpr const char* kDefaultCalendarId = "default";

struct Calendar {
  std::string id;
  std::string name;
  std::string color;
  bool is_visible = true;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

Calendar read_calendar_row(Row& row);

// By name, byte order; a failing row is left out, a failing step ends the list.
DbResult<std::vector<Calendar>> list_calendars(const Connection& conn);
// No row is "Query returned no rows".
DbResult<Calendar> query_calendar_by_id(const Connection& conn, const std::string& id);
// Both times are the database's current time; a taken id is the unique-constraint error.
DbStatus insert_calendar(const Connection& conn, const std::string& id, const std::string& name,
                         const std::string& color, bool is_visible);
// `sets` are (column, value) pairs; "updated_at = CURRENT_TIMESTAMP" is always added.
DbStatus update_calendar_columns(const Connection& conn, const std::string& id,
                                 const std::vector<std::pair<std::string, SqlValue>>& sets);
// Moves the calendar's events to the built-in calendar (that move may fail on its own), then
// deletes the row, whose failure is the answer.
DbStatus delete_calendar_rows(const Connection& conn, const std::string& id);

}  // namespace kestry::db
