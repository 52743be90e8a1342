/*
 * Answers task queries as JSON: a list for one scope, or a single task with its pages, tags and
 * subtasks added by separate queries. Both open a connection for the one call and treat a missing
 * workspace as an empty answer, not an error.
 */
#include "planner/task_commands.h"

#include "common/unicode.h"
#include "db/item_link_rows.h"
#include "db/subtask_rows.h"
#include "db/tag_rows.h"
#include "db/task_rows.h"
#include "db/workspace_db.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"

namespace kestry::planner {

// An id such as " n1 " becomes "n1", while an absent or blank one gives nullopt, which the task
// query takes as no scope filter.
std::optional<std::string> scope_of(const std::optional<std::string>& scope_node_id) {
  if (!scope_node_id || is_blank(*scope_node_id)) return std::nullopt;
  return trim_unicode(*scope_node_id);
}

Result<Json> get_scoped_tasks(const std::optional<std::string>& scope_node_id) {
  auto root = initialised_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto tasks = db::query_scoped_tasks(*conn, scope_of(scope_node_id));
  if (!tasks) return fail(tasks.message());
  return to_json_list(*tasks);
}

Result<Json> get_task_by_id(const std::string& id) {
  auto root = configured_workspace();
  if (!root) return Json(nullptr);
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto task = db::query_task_by_id(*conn, id);
  if (!task) {
    // An unknown id is a normal answer of null; any other query error is passed on.
    if (task.error().is_no_rows()) return Json(nullptr);
    return fail(task.message());
  }
  task->page_ids = db::page_first(task->page_id, db::list_item_page_ids(*conn, id, "task"));
  // Tags and subtasks are extras: if either query fails, its list stays as the task row left it
  // and the task is still answered.
  if (auto tags = db::list_item_tags(*conn, id, "task"))
    for (const auto& tag : *tags) task->tags.push_back(tag.id);
  if (auto subtasks = db::list_subtasks_for_task(*conn, id)) task->subtasks = std::move(*subtasks);
  return to_json(*task);
}

}  // namespace kestry::planner
