/*
 * Reads and writes calendar rows, with one column list and one row reader shared by the list and
 * the read by id. A change to kCalendarColumns therefore has to be matched by the indexes in
 * read_calendar_row. Writers pass the statement's outcome back as a status.
 */
#include "db/calendar_rows.h"

#include "db/column_update.h"
#include "db/query.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

constexpr const char* kCalendarColumns =
    "SELECT id, name, color, is_visible, created_at, updated_at FROM calendars";

}  // namespace

Calendar read_calendar_row(Row& row) {
  Calendar c;
  c.is_visible = row.flag(3);
  c.id = row.text(0);
  c.name = row.text(1);
  c.color = row.text(2);
  c.created_at = row.optional_text(4);
  c.updated_at = row.optional_text(5);
  return c;
}

DbResult<std::vector<Calendar>> list_calendars(const Connection& conn) {
  auto stmt = conn.prepare(std::string(kCalendarColumns) + " ORDER BY name ASC");
  if (!stmt) return stmt.error();
  // Only a failed prepare reaches the caller as an error; trouble with single rows just shortens
  // the list.
  return query_list_skipping(*stmt, {}, read_calendar_row);
}

DbResult<Calendar> query_calendar_by_id(const Connection& conn, const std::string& id) {
  return query_row(conn, std::string(kCalendarColumns) + " WHERE id = ?1", {id}, read_calendar_row);
}

DbStatus insert_calendar(const Connection& conn, const std::string& id, const std::string& name,
                         const std::string& color, bool is_visible) {
  return status_of(
      conn.execute("INSERT INTO calendars (id, name, color, is_visible, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)",
                   {id, name, color, is_visible ? 1 : 0}));
}

DbStatus update_calendar_columns(const Connection& conn, const std::string& id,
                                 const std::vector<std::pair<std::string, SqlValue>>& sets) {
  return update_columns_by_id(conn, "calendars", id, sets);
}

DbStatus delete_calendar_rows(const Connection& conn, const std::string& id) {
  // The events move first, and a failed move returns before the delete, so the calendar is not
  // removed while events still name it. The literal must stay equal to kDefaultCalendarId.
  if (auto moved = execute_undoing_failure(
          conn, "UPDATE events SET calendar_id = 'default' WHERE calendar_id = ?1", {id});
      !moved)
    return moved;
  return status_of(conn.execute("DELETE FROM calendars WHERE id = ?1", {id}));
}

}  // namespace kestry::db
