/*
 * Reads subtask payloads from JSON and lists, creates, changes and deletes subtask rows. Each
 * writer does its work in one transaction. Create and update read the row back inside that
 * transaction and return it, so the caller gets what the table holds and not an echo of the
 * payload.
 */
#include "planner/subtask_commands.h"

#include "common/unicode.h"
#include "db/record_id.h"
#include "db/subtask_rows.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/write_unit.h"

namespace kestry::planner {

const json::RecordReader<CreateSubtaskPayload>& CreateSubtaskPayload::json_reader() {
  using P = CreateSubtaskPayload;
  // Built on the first call and shared by later ones, which is why a reference can be returned.
  // Each entry ties a JSON key to a member, so renaming a key changes what callers must send.
  static const auto reader = json::RecordReader<P>("CreateSubtaskPayload")
                                 .optional("id", &P::id)
                                 .required("taskId", &P::task_id)
                                 .required("title", &P::title)
                                 .optional("status", &P::status)
                                 .optional("priority", &P::priority)
                                 .optional("deadline", &P::deadline);
  return reader;
}

const json::RecordReader<UpdateSubtaskPayload>& UpdateSubtaskPayload::json_reader() {
  using P = UpdateSubtaskPayload;
  // Only the id is required: an absent field means that its column is left alone.
  static const auto reader = json::RecordReader<P>("UpdateSubtaskPayload")
                                 .required("id", &P::id)
                                 .optional("title", &P::title)
                                 .optional("status", &P::status)
                                 .optional("priority", &P::priority)
                                 .optional("deadline", &P::deadline)
                                 .optional("clearDeadline", &P::clear_deadline);
  return reader;
}

Result<CreateSubtaskPayload> read_create_subtask_payload(const Json& value) {
  return CreateSubtaskPayload::json_reader().read(value);
}

Result<UpdateSubtaskPayload> read_update_subtask_payload(const Json& value) {
  return UpdateSubtaskPayload::json_reader().read(value);
}

Result<Json> get_subtasks(const std::string& task_id) {
  auto root = configured_workspace();
  // Reading without a workspace gives an empty list, while the writers below return an error.
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto subtasks = db::list_subtasks_for_task(*conn, task_id);
  if (!subtasks) return fail(subtasks.message());
  return to_json_list(*subtasks);
}

Result<Json> create_subtask(const CreateSubtaskPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    db::Subtask row;
    // A blank id is treated like an absent one and replaced by a new id; any other is used as
    // given.
    row.id = p.id && !is_blank(*p.id) ? *p.id : db::new_record_id(conn, db::kSubtaskId);
    row.task_id = p.task_id;
    row.title = p.title;
    // The defaults stand in for absent fields only. An empty string that was sent is kept as it
    // is.
    row.status = p.status.value_or("todo");
    row.priority = p.priority.value_or("none");
    row.deadline = p.deadline;
    if (auto inserted = db::insert_subtask(conn, row); !inserted) return fail(inserted.message());
    auto stored = db::query_subtask(conn, row.id);
    if (!stored) return fail(stored.message());
    return to_json(*stored);
  });
}

Result<Json> update_subtask(const UpdateSubtaskPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    // Collects just the columns the payload names, so the update leaves the others as they are. A
    // payload with only an id gives an empty list.
    std::vector<std::pair<std::string, db::SqlValue>> sets;
    if (p.title) sets.emplace_back("title", *p.title);
    if (p.status) sets.emplace_back("status", *p.status);
    if (p.priority) sets.emplace_back("priority", *p.priority);
    // Clearing wins over a new value: clearDeadline true with a deadline of "2025-03-01" writes
    // null, and so does a blank deadline. With clearDeadline false or absent and no deadline, the
    // column is not touched.
    if (p.clear_deadline.value_or(false) || (p.deadline && is_blank(*p.deadline))) {
      sets.emplace_back("deadline", nullptr);
    } else if (p.deadline) {
      sets.emplace_back("deadline", *p.deadline);
    }
    if (auto updated = db::update_subtask_columns(conn, p.id, sets); !updated)
      return fail(updated.message());
    // Must follow the update, so that the returned record shows the new values.
    auto stored = db::query_subtask(conn, p.id);
    if (!stored) return fail(stored.message());
    return to_json(*stored);
  });
}

Status delete_subtask(const std::string& id) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  // The null JSON only fills the result type; success is reported as an empty status.
  auto done = write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    if (auto deleted = db::delete_subtask_row(conn, id); !deleted) return fail(deleted.message());
    return Json(nullptr);
  });
  if (!done) return done.error();
  return {};
}

}  // namespace kestry::planner
