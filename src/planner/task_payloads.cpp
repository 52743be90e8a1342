/*
 * Turns the JSON sent for a task write into typed structs and translates status and priority words
 * into the spelling the table stores. The readers only match keys to fields and keep the text as
 * sent; translation happens later, when the create and update commands call stored_status and
 * stored_priority while building their row or column changes. A new field therefore needs a struct
 * member, a line in the reader and a use in the write command.
 */
#include "planner/task_payloads.h"

#include "db/task_priority.h"

namespace kestry::planner {

// Title is the only required key, so a payload without it is refused before any command runs.
const json::RecordReader<CreateTaskPayload>& CreateTaskPayload::json_reader() {
  using P = CreateTaskPayload;
  // The order of these lines is part of the format, because a payload may also arrive as an array
  // of values in key order: id is first, pageId second and title seventh. Moving or inserting a
  // line shifts the meaning of every later position.
  static const auto reader = json::RecordReader<P>("CreateTaskPayload")
                                 .optional("id", &P::id)
                                 .optional("pageId", &P::page_id)
                                 .optional("pageIds", &P::page_ids)
                                 .optional("addPageId", &P::add_page_id)
                                 .optional("removePageId", &P::remove_page_id)
                                 .optional("nodeId", &P::node_id)
                                 .required("title", &P::title)
                                 .optional("description", &P::description)
                                 .optional("status", &P::status)
                                 .optional("priority", &P::priority)
                                 .optional("dueDate", &P::due_date)
                                 .optional("deadline", &P::deadline)
                                 .optional("recurring", &P::recurring)
                                 .optional("recurringFrequency", &P::recurring_frequency)
                                 .optional("notifications", &P::notifications)
                                 .optional("notificationTime", &P::notification_time)
                                 .optional("notificationDismissed", &P::notification_dismissed)
                                 .optional("blockAnchor", &P::block_anchor)
                                 .optional("tags", &P::tags);
  return reader;
}

// Only the id is required. Every other field stays unset when its key is absent, which the update
// command takes as "do not touch this column".
const json::RecordReader<UpdateTaskPayload>& UpdateTaskPayload::json_reader() {
  using P = UpdateTaskPayload;
  // The array form follows this order, which differs from the create reader: title is second here
  // instead of seventh, and pageId is sixteenth instead of second. The two clear keys exist
  // because a null date reads as absent and so cannot ask for a column to be emptied.
  static const auto reader = json::RecordReader<P>("UpdateTaskPayload")
                                 .required("id", &P::id)
                                 .optional("title", &P::title)
                                 .optional("description", &P::description)
                                 .optional("status", &P::status)
                                 .optional("priority", &P::priority)
                                 .optional("dueDate", &P::due_date)
                                 .optional("deadline", &P::deadline)
                                 .optional("clearDueDate", &P::clear_due_date)
                                 .optional("clearDeadline", &P::clear_deadline)
                                 .optional("recurring", &P::recurring)
                                 .optional("recurringFrequency", &P::recurring_frequency)
                                 .optional("notifications", &P::notifications)
                                 .optional("notificationTime", &P::notification_time)
                                 .optional("notificationDismissed", &P::notification_dismissed)
                                 .optional("blockAnchor", &P::block_anchor)
                                 .optional("pageId", &P::page_id)
                                 .optional("pageIds", &P::page_ids)
                                 .optional("addPageId", &P::add_page_id)
                                 .optional("removePageId", &P::remove_page_id)
                                 .optional("nodeId", &P::node_id)
                                 .optional("tags", &P::tags);
  return reader;
}

Result<CreateTaskPayload> read_create_task_payload(const Json& value) {
  return CreateTaskPayload::json_reader().read(value);
}

Result<UpdateTaskPayload> read_update_task_payload(const Json& value) {
  return UpdateTaskPayload::json_reader().read(value);
}

// The comparison is exact, so "in_progress" becomes "In Progress" while "In_Progress" comes back
// as it is. Stored spellings such as "Done" also pass through, so applying this twice does no
// harm.
std::string stored_status(const std::string& status) {
  if (status == "todo") return "To Do";
  if (status == "in_progress") return "In Progress";
  if (status == "done") return "Done";
  if (status == "none") return "None";
  return status;
}

// The lookup gives no value for a name it does not know, and value_or then hands back the caller's
// own text.
std::string stored_priority(const std::string& priority) {
  return db::task_priority_named(priority).value_or(priority);
}

}  // namespace kestry::planner
