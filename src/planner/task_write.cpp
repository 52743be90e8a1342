/*
 * Creates, updates and deletes tasks, each through write_recorded with two callbacks. The first
 * does the database work in the transaction; the second describes the change for sync. They share
 * local variables captured by reference: the first fills in the row, and the second reads it, so
 * the order matters. Updates turn the payload into a list of column changes, so fields that were
 * not sent keep their stored values.
 */
#include "planner/task_commands.h"

#include "common/time.h"
#include "common/unicode.h"
#include "db/item_link_rows.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_rows.h"
#include "db/record_id.h"
#include "db/tag_rows.h"
#include "db/task_rows.h"
#include "planner/item_link_writes.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/write_unit.h"

namespace kestry::planner {
namespace {

constexpr const char* kTask = "task";

// The task's own page from `pageId`, else `nodeId`: none when blank, else the id without its
// ".md" endings, kept only when the page has a row.
std::optional<std::string> resolve_own_page(const db::Connection& conn,
                                            const CreateTaskPayload& p) {
  // The choice looks at presence, not content: a pageId of "" with a nodeId of "n1" picks the
  // blank pageId, and the task gets no page.
  const auto& given = p.page_id ? p.page_id : p.node_id;
  if (!given || is_blank(*given)) return std::nullopt;
  std::string id = db::strip_md_suffixes(*given);
  if (!db::page_row_exists(conn, id)) return std::nullopt;
  return id;
}

// The date pair moves together: a date given alone fills both columns.
void add_date_pair(const UpdateTaskPayload& p,
                   std::vector<std::pair<std::string, db::SqlValue>>& sets) {
  // A blank date is stored as NULL and not as empty text, so a column without a date has a single
  // form.
  const auto value_or_null = [](const std::string& text) -> db::SqlValue {
    if (is_blank(text)) return nullptr;
    return text;
  };
  // Either flag empties both columns and wins over any date in the same payload.
  if (p.clear_due_date.value_or(false) || p.clear_deadline.value_or(false)) {
    sets.emplace_back("due_date", nullptr);
    sets.emplace_back("deadline", nullptr);
  } else if (p.due_date) {
    sets.emplace_back("due_date", value_or_null(*p.due_date));
    // With only a due date D, both columns become D; with a deadline E as well, they become D and
    // E.
    sets.emplace_back("deadline", value_or_null(p.deadline ? *p.deadline : *p.due_date));
  } else if (p.deadline) {
    sets.emplace_back("deadline", value_or_null(*p.deadline));
    sets.emplace_back("due_date", nullptr);
  }
}

// Builds pairs of a bare column name and its new value, with no "= ?" in the name. An absent field
// adds no pair, so its column is left out of the update; a payload holding only an id gives an
// empty list.
std::vector<std::pair<std::string, db::SqlValue>> task_changes(const UpdateTaskPayload& p) {
  std::vector<std::pair<std::string, db::SqlValue>> sets;
  const auto text = [&](const char* column, const std::optional<std::string>& value) {
    if (value) sets.emplace_back(column, *value);
  };
  // Flags are written as the integers 1 and 0. A false that was sent is still a change; only an
  // absent flag is skipped.
  const auto flag = [&](const char* column, const std::optional<bool>& value) {
    if (value) sets.emplace_back(column, *value ? 1 : 0);
  };
  text("title", p.title);
  text("description", p.description);
  if (p.status) sets.emplace_back("status", stored_status(*p.status));
  if (p.priority) sets.emplace_back("priority", stored_priority(*p.priority));
  add_date_pair(p, sets);
  flag("recurring", p.recurring);
  text("recurring_frequency", p.recurring_frequency);
  flag("notifications", p.notifications);
  text("notification_time", p.notification_time);
  flag("notification_dismissed", p.notification_dismissed);
  text("block_anchor", p.block_anchor);
  // As on create, pageId goes before nodeId even when it is blank. Here a blank value is a request
  // to detach the task, so it writes NULL, while leaving out both keys keeps the current page.
  if (const auto& page = p.page_id ? p.page_id : p.node_id) {
    if (is_blank(*page)) {
      sets.emplace_back("page_id", nullptr);
    } else {
      sets.emplace_back("page_id", db::strip_md_suffixes(*page));
    }
  }
  return sets;
}

}  // namespace

Result<Json> create_scoped_task(const CreateTaskPayload& p) {
  auto root = writer_workspace(/*initialised=*/true);
  if (!root) return root.error();

  // Both live outside the callbacks because the sync callback and the reply below still need them
  // once the write is over.
  db::TaskWrite row;
  db::ScopedTask reply;
  auto written = write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        // An empty id counts as absent. The new id is made inside the transaction, on the same
        // connection that writes the row.
        row.id = p.id && !p.id->empty() ? *p.id : db::new_record_id(conn, db::kTaskId);
        row.title = p.title;
        row.description = p.description;
        row.status = p.status ? stored_status(*p.status) : "To Do";
        row.priority = p.priority ? stored_priority(*p.priority) : "None";
        // Each date falls back to the other, so one date sent alone fills both columns, and two
        // different dates are kept as sent.
        row.due_date = p.due_date ? p.due_date : p.deadline;
        row.deadline = p.deadline ? p.deadline : p.due_date;
        row.recurring = p.recurring.value_or(false);
        row.recurring_frequency = p.recurring_frequency;
        row.notifications = p.notifications.value_or(false);
        row.notification_time = p.notification_time;
        row.notification_dismissed = p.notification_dismissed.value_or(false);
        row.block_anchor = p.block_anchor;
        row.page_id = resolve_own_page(conn, p);
        if (auto upserted = db::upsert_task(conn, row); !upserted) return fail(upserted.message());

        // The source fields describe the task's page and stay unset without one. A title that
        // cannot be read falls back to the workspace label and does not fail the command.
        if (row.page_id) {
          reply.source_type = "page";
          reply.source_title =
              db::page_title_of_row(conn, *row.page_id).value_or(db::kWorkspaceLabel);
        }
        // Runs after the row is written and gets the resolved page, not the raw payload id. An
        // error here fails the whole command.
        if (auto linked = write_item_links(conn, row.id, kTask, p, ItemWrite::create, row.page_id);
            !linked)
          return linked.error();
        // Read after the links are written and on the same connection, so the reply sees the links
        // just made.
        reply.page_ids = db::page_first(row.page_id, db::list_item_page_ids(conn, row.id, kTask));
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // The op has no "none" for the page, so a task without a page is sent with an empty id.
        // Status and priority go out in their stored spelling.
        return db::UpsertTaskOp{
            row.id, row.page_id.value_or(""), row.title, row.status, row.priority, row.due_date};
      });
  if (!written) return written.error();

  reply.id = row.id;
  reply.title = row.title;
  reply.description = row.description;
  reply.status = row.status;
  reply.priority = row.priority;
  reply.due_date = row.due_date;
  reply.deadline = row.deadline;
  reply.recurring = row.recurring;
  reply.recurring_frequency = row.recurring_frequency;
  reply.notifications = row.notifications;
  reply.notification_time = row.notification_time;
  reply.notification_dismissed = row.notification_dismissed;
  reply.block_anchor = row.block_anchor;
  reply.page_id = row.page_id;
  // These are the tags as requested, not the links as read from the table.
  reply.tags = p.tags.value_or(std::vector<std::string>());
  // The times are taken from the clock now, after the write, so they can differ slightly from
  // those in the stored row.
  reply.created_at = utc_now_rfc3339();
  reply.updated_at = utc_now_rfc3339();
  return to_json(reply);
}

Status update_scoped_task(const UpdateTaskPayload& p) {
  auto root = writer_workspace(/*initialised=*/true);
  if (!root) return root.error();

  // Stays empty unless the transaction finds the task, which is how the sync callback knows
  // whether there is anything to record.
  std::optional<db::TaskChangeRow> stored;
  return write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        if (auto updated = db::update_task_columns(conn, p.id, task_changes(p)); !updated)
          return fail(updated.message());

        // The links are written for the id even when no task has it.
        if (auto linked = write_item_links(conn, p.id, kTask, p, ItemWrite::update, p.page_id);
            !linked)
          return linked.error();

        // Read after the update, because the sync op carries the full task. If only the title was
        // sent, the status, priority and due date still have to come from the row.
        if (auto row = db::query_task_change_row(conn, p.id)) stored = std::move(*row);
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // With no row read there is no op, so an update for an unknown id records nothing for
        // sync.
        if (!stored) return std::nullopt;
        return db::UpsertTaskOp{p.id,
                                stored->page_id.value_or(""),
                                stored->title,
                                stored->status,
                                stored->priority,
                                stored->due_date};
      });
}

// The sync op needs only the id, so nothing has to be read before the rows are deleted. Unlike
// create and update, it asks for the workspace with initialised set to false.
Status delete_scoped_task(const std::string& id) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();

  return write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        if (auto deleted = db::delete_task_rows(conn, id); !deleted)
          return fail(deleted.message());
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        return db::DeleteTaskOp{id};
      });
}

}  // namespace kestry::planner
