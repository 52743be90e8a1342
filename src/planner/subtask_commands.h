// Subtasks under a task. No subtask is recorded for sync. Each writer runs in one immediate
// transaction under the workspace write lock and answers the row as stored.
//
// Thread-safety: called on the main thread; the reader takes no lock.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::planner {

struct CreateSubtaskPayload {
  std::optional<std::string> id;
  std::string task_id;
  std::string title;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::string> deadline;
  static const json::RecordReader<CreateSubtaskPayload>& json_reader();
};

struct UpdateSubtaskPayload {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::string> deadline;
  std::optional<bool> clear_deadline;
  static const json::RecordReader<UpdateSubtaskPayload>& json_reader();
};

Result<CreateSubtaskPayload> read_create_subtask_payload(const Json& value);
Result<UpdateSubtaskPayload> read_update_subtask_payload(const Json& value);

// [] without a workspace.
Result<Json> get_subtasks(const std::string& task_id);
Result<Json> create_subtask(const CreateSubtaskPayload& payload);
Result<Json> update_subtask(const UpdateSubtaskPayload& payload);
Status delete_subtask(const std::string& id);

}  // namespace kestry::planner
