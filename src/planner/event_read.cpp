/*
 * Answers the two event queries, each on a connection it opens for itself. A missing workspace
 * gives an empty list or null instead of an error, while failures of the database are passed on.
 */
#include "planner/event_commands.h"

#include "db/event_rows.h"
#include "db/workspace_db.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/task_commands.h"

namespace kestry::planner {

Result<Json> get_scoped_events(const std::optional<std::string>& scope_node_id,
                               const std::optional<std::string>& calendar_id) {
  auto root = initialised_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  // Both filters go through the same `scope_of` conversion before they reach the query.
  auto events = db::query_scoped_events(*conn, scope_of(scope_node_id), scope_of(calendar_id));
  if (!events) return fail(events.message());
  return to_json_list(*events);
}

Result<Json> get_event_by_id(const std::string& id) {
  auto root = configured_workspace();
  if (!root) return Json(nullptr);
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto event = db::query_event_by_id(*conn, id);
  if (!event) {
    // Only "no rows" becomes null; other query errors must stay visible as failures.
    if (event.error().is_no_rows()) return Json(nullptr);
    return fail(event.message());
  }
  return to_json(*event);
}

}  // namespace kestry::planner
