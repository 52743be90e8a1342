// Tasks: the upsert of a create, the column update, the delete with the task's links and
// subtasks, and the reads by id and by scope (a page and every page below it).
//
// A scope's pages are found by a recursive walk over `pages.parent_id` that carries the page id
// alone and combines with UNION, so a parent cycle planted by hand ends the walk instead of
// running forever.
//
// Thread-safety: runs on the caller's connection; writers hold `workspace_write_lock`.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/row.h"
#include "db/subtask_rows.h"

namespace kestry::db {

// The source title of a task without a page, or whose page has no row.
inline constexpr const char* kWorkspaceLabel = "Workspace";

struct ScopedTask {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  std::string status;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
  std::optional<std::string> deadline;
  bool recurring = false;
  std::optional<std::string> recurring_frequency;
  bool notifications = false;
  std::optional<std::string> notification_time;
  bool notification_dismissed = false;
  std::optional<std::string> block_anchor;
  std::optional<std::string> page_id;
  std::vector<std::string> page_ids;
  std::string source_title = kWorkspaceLabel;
  std::string source_type = "workspace";
  std::vector<std::string> tags;
  std::vector<Subtask> subtasks;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

// What a create writes; absent texts are NULL.
struct TaskWrite {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  std::string status;
  std::string priority;
  std::optional<std::string> due_date;
  std::optional<std::string> deadline;
  bool recurring = false;
  std::optional<std::string> recurring_frequency;
  bool notifications = false;
  std::optional<std::string> notification_time;
  bool notification_dismissed = false;
  std::optional<std::string> block_anchor;
  std::optional<std::string> page_id;
};

// The columns a change record carries, as stored.
struct TaskChangeRow {
  std::optional<std::string> page_id;
  std::string title;
  std::string status;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
};

// The task select list (17 columns, tasks t LEFT JOIN pages p); page lists left empty.
ScopedTask read_task_row(Row& row);

// `pageIds` under the page-first rule: the links, with the own page put in front when it is
// set and not among them.
std::vector<std::string> page_first(const std::optional<std::string>& page_id,
                                    std::vector<std::string> links);

// An existing id updates every column but `created_at`, keeping the stored deadline and page
// when the new ones are NULL.
DbStatus upsert_task(const Connection& conn, const TaskWrite& task);
// `sets` are (column, value) pairs; "updated_at = CURRENT_TIMESTAMP" is always added. An id
// without a row changes nothing and is no error.
DbStatus update_task_columns(const Connection& conn, const std::string& id,
                             const std::vector<std::pair<std::string, SqlValue>>& sets);
// No row is "Query returned no rows".
DbResult<TaskChangeRow> query_task_change_row(const Connection& conn, const std::string& id);
// The task's tag links, page links and subtasks (each allowed to fail and undone alone), then
// the row, whose failure is the answer.
DbStatus delete_task_rows(const Connection& conn, const std::string& id);

// No row is "Query returned no rows"; page links, tags and subtasks are left empty.
DbResult<ScopedTask> query_task_by_id(const Connection& conn, const std::string& id);
// `scope` is the trimmed page id, or absent for the whole workspace. Open tasks before done
// ones, then the earlier of deadline or due date (none last), then the newest. Each task comes
// with its page links, tag ids and subtasks; a failing row or side list is left out.
DbResult<std::vector<ScopedTask>> query_scoped_tasks(const Connection& conn,
                                                     const std::optional<std::string>& scope);

// The first `count` tasks of `query_scoped_tasks` that `keep` accepts, in the same order, for
// readers that want a few: no side lists, and the page's title read only for a task kept.
DbResult<std::vector<ScopedTask>> query_scoped_task_heads(
    const Connection& conn, const std::optional<std::string>& scope, std::size_t count,
    const std::function<bool(const ScopedTask&)>& keep);

std::optional<std::string> page_title_of_row(const Connection& conn, const std::string& page_id);

}  // namespace kestry::db
