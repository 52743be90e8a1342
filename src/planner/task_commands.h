// The task commands: create, update and delete scoped tasks, list a scope's tasks and read one.
//
// Each writer runs its statements in one immediate transaction under the workspace write lock,
// so a busy or full database fails the command as a whole; the link writes whose failure the
// command accepts undo only their own statement. After the commit the change is recorded for
// sync (`upsertTask`, `deleteTask`) and the encrypted image marked dirty.
//
// Thread-safety: called on the main thread; readers take no lock.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "planner/task_payloads.h"

namespace kestry::planner {

// The task as written (`ScopedTask`), not read back.
Result<Json> create_scoped_task(const CreateTaskPayload& payload);
Status update_scoped_task(const UpdateTaskPayload& payload);
Status delete_scoped_task(const std::string& id);

// [] without an initialised workspace.
Result<Json> get_scoped_tasks(const std::optional<std::string>& scope_node_id);
// null without a workspace or for an id that names no task.
Result<Json> get_task_by_id(const std::string& id);

// A scope id from the front end: trimmed, blank meaning the whole workspace.
std::optional<std::string> scope_of(const std::optional<std::string>& scope_node_id);

}  // namespace kestry::planner
