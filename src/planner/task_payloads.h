// What the front end sends to write a task: every key optional but the one named required, a
// null key absent, unknown keys ignored, and the array of the values in key order accepted in
// place of the object.
//
// Thread-safety: plain value types.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json_record.h"
#include "common/result.h"

namespace kestry::planner {

struct CreateTaskPayload {
  std::optional<std::string> id;
  std::optional<std::string> page_id;
  std::optional<std::vector<std::string>> page_ids;
  std::optional<std::string> add_page_id;
  std::optional<std::string> remove_page_id;
  std::optional<std::string> node_id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
  std::optional<std::string> deadline;
  std::optional<bool> recurring;
  std::optional<std::string> recurring_frequency;
  std::optional<bool> notifications;
  std::optional<std::string> notification_time;
  std::optional<bool> notification_dismissed;
  std::optional<std::string> block_anchor;
  std::optional<std::vector<std::string>> tags;

  static const json::RecordReader<CreateTaskPayload>& json_reader();
};

struct UpdateTaskPayload {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
  std::optional<std::string> deadline;
  std::optional<bool> clear_due_date;
  std::optional<bool> clear_deadline;
  std::optional<bool> recurring;
  std::optional<std::string> recurring_frequency;
  std::optional<bool> notifications;
  std::optional<std::string> notification_time;
  std::optional<bool> notification_dismissed;
  std::optional<std::string> block_anchor;
  std::optional<std::string> page_id;
  std::optional<std::vector<std::string>> page_ids;
  std::optional<std::string> add_page_id;
  std::optional<std::string> remove_page_id;
  std::optional<std::string> node_id;
  std::optional<std::vector<std::string>> tags;

  static const json::RecordReader<UpdateTaskPayload>& json_reader();
};

Result<CreateTaskPayload> read_create_task_payload(const Json& value);
Result<UpdateTaskPayload> read_update_task_payload(const Json& value);

// "todo", "in_progress", "done" and "none" as the table stores them; any other text unchanged.
std::string stored_status(const std::string& status);

// The front end and the assistant's plans send priorities in lower case ("medium"), while the
// table's CHECK list holds them capitalised: a known priority in any case as the table stores
// it; any other text unchanged, so that the database still refuses it.
std::string stored_priority(const std::string& priority);

}  // namespace kestry::planner
