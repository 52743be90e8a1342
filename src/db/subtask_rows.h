// Subtasks: the rows under a task, read oldest first, and their writes.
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

struct Subtask {
  std::string id;
  std::string task_id;
  std::string title;
  std::string status;
  std::string priority;
  std::optional<std::string> deadline;
  std::optional<std::string> created_at;
};

// Columns id, task_id, title, status, priority, deadline, created_at.
Subtask read_subtask_row(Row& row);

// Failing rows are left out; a statement that cannot run is an error.
DbResult<std::vector<Subtask>> list_subtasks_for_task(const Connection& conn,
                                                      const std::string& task_id);
// Every subtask of the workspace, oldest first, each with its task id; failing rows left out.
std::vector<std::pair<std::string, Subtask>> list_all_subtasks(const Connection& conn);
// No row is "Query returned no rows".
DbResult<Subtask> query_subtask(const Connection& conn, const std::string& id);

DbStatus insert_subtask(const Connection& conn, const Subtask& subtask);
// `sets` are (column, value) pairs of the subtask's own columns; nothing to set runs nothing.
DbStatus update_subtask_columns(const Connection& conn, const std::string& id,
                                const std::vector<std::pair<std::string, SqlValue>>& sets);
DbStatus delete_subtask_row(const Connection& conn, const std::string& id);

}  // namespace kestry::db
