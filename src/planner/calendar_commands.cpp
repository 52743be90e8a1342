/*
 * Reads calendar payloads from JSON and runs the calendar commands against the workspace database.
 * The list opens its own connection, while each writer first obtains the workspace and then does
 * its database work in one callback run by `write_in_transaction`. Create and update answer with
 * the row queried after the write, so the reply shows what the database holds and not what the
 * payload asked for.
 */
#include "planner/calendar_commands.h"

#include "common/unicode.h"
#include "db/calendar_rows.h"
#include "db/record_id.h"
#include "db/workspace_db.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/write_unit.h"

namespace kestry::planner {

const json::RecordReader<CreateCalendarPayload>& CreateCalendarPayload::json_reader() {
  using P = CreateCalendarPayload;
  // Built on the first call and shared by later ones; initialising a function's static is
  // thread-safe in C++, and the returned reference stays valid until the program ends.
  static const auto reader = json::RecordReader<P>("CreateCalendarPayload")
                                 .optional("id", &P::id)
                                 .required("name", &P::name)
                                 .required("color", &P::color)
                                 .optional("isVisible", &P::is_visible);
  return reader;
}

const json::RecordReader<UpdateCalendarPayload>& UpdateCalendarPayload::json_reader() {
  using P = UpdateCalendarPayload;
  // Only the id is required: a field left out stays empty and later leaves its column alone.
  static const auto reader = json::RecordReader<P>("UpdateCalendarPayload")
                                 .required("id", &P::id)
                                 .optional("name", &P::name)
                                 .optional("color", &P::color)
                                 .optional("isVisible", &P::is_visible);
  return reader;
}

Result<CreateCalendarPayload> read_create_calendar_payload(const Json& value) {
  return CreateCalendarPayload::json_reader().read(value);
}

Result<UpdateCalendarPayload> read_update_calendar_payload(const Json& value) {
  return UpdateCalendarPayload::json_reader().read(value);
}

Result<Json> get_calendars() {
  auto root = configured_workspace();
  // Having no workspace is an ordinary state for the list, so it answers with an empty array,
  // whereas a database that can't be opened is an error.
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto calendars = db::list_calendars(*conn);
  if (!calendars) return fail(calendars.message());
  return to_json_list(*calendars);
}

Result<Json> create_calendar(const CreateCalendarPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    const std::string id =
        p.id && !is_blank(*p.id) ? *p.id : db::new_record_id(conn, db::kCalendarId);
    // A calendar is visible unless the payload says otherwise.
    if (auto inserted = db::insert_calendar(conn, id, p.name, p.color, p.is_visible.value_or(true));
        !inserted)
      return fail(inserted.message());
    // Read on the same connection inside the transaction, so the reply includes the row just
    // inserted.
    auto stored = db::query_calendar_by_id(conn, id);
    if (!stored) return fail(stored.message());
    return to_json(*stored);
  });
}

Result<Json> update_calendar(const UpdateCalendarPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  // Holds only the columns present in the payload. For example, a payload with just `isVisible`
  // false yields the single pair `is_visible` = 0, and name and color keep their values.
  std::vector<std::pair<std::string, db::SqlValue>> sets;
  if (p.name) sets.emplace_back("name", *p.name);
  if (p.color) sets.emplace_back("color", *p.color);
  if (p.is_visible) sets.emplace_back("is_visible", *p.is_visible ? 1 : 0);
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    if (auto updated = db::update_calendar_columns(conn, p.id, sets); !updated)
      return fail(updated.message());
    // An id that names no calendar is "Query returned no rows" and changes nothing.
    auto stored = db::query_calendar_by_id(conn, p.id);
    if (!stored) return fail(stored.message());
    return to_json(*stored);
  });
}

Status delete_calendar(const std::string& id) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  // Refused before a transaction is started, but after the workspace check, so without a usable
  // workspace the caller gets that error even for the default calendar.
  if (id == db::kDefaultCalendarId) return fail(kDefaultCalendarUndeletable);
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Status {
    if (auto deleted = db::delete_calendar_rows(conn, id); !deleted) return fail(deleted.message());
    return {};
  });
}

}  // namespace kestry::planner
