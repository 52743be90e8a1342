/*
 * Creates, updates and deletes events together with their page links. Each command gives
 * `write_recorded` two callbacks: the first makes the database changes, the second supplies the
 * operation to record for sync, or none. Variables declared outside the callbacks carry results
 * from the first to the second and on to the reply, so they must be filled before the first
 * callback returns. Within a write the event row goes first, then its links, then whatever is read
 * back.
 */
#include "planner/event_commands.h"

#include "common/unicode.h"
#include "db/calendar_rows.h"
#include "db/event_rows.h"
#include "db/item_link_rows.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_rows.h"
#include "db/record_id.h"
#include "db/tag_rows.h"
#include "db/task_rows.h"
#include "planner/event_times.h"
#include "planner/item_link_writes.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/write_unit.h"

namespace kestry::planner {
namespace {

// Links are written and listed under this kind, so both sides must use the same value.
constexpr const char* kEvent = "event";

// The event's own page from `pageId`, else `nodeId`: none when blank, else the id without its
// ".md" endings, kept only when the page has a row.
std::optional<std::string> resolve_own_page(const db::Connection& conn,
                                            const CreateEventPayload& p) {
  // Chosen by presence, not content: a blank `pageId` means no page even if `nodeId` names one.
  const auto& given = p.page_id ? p.page_id : p.node_id;
  if (!given || is_blank(*given)) return std::nullopt;
  std::string id = db::strip_md_suffixes(*given);
  if (!db::page_row_exists(conn, id)) return std::nullopt;
  return id;
}

// Collects the columns an update has to set, leaving out fields that were not sent. A payload with
// `title` "Call" and `isAllDay` false gives two pairs, `title` = "Call" and `is_all_day` = 0.
std::vector<std::pair<std::string, db::SqlValue>> event_changes(const UpdateEventPayload& p) {
  std::vector<std::pair<std::string, db::SqlValue>> sets;
  const auto text = [&](const char* column, const std::optional<std::string>& value) {
    if (value) sets.emplace_back(column, *value);
  };
  const auto flag = [&](const char* column, const std::optional<bool>& value) {
    if (value) sets.emplace_back(column, *value ? 1 : 0);
  };
  text("title", p.title);
  // Clearing wins when both are sent, and the branch keeps `calendar_id` from being listed twice.
  if (p.clear_calendar_id.value_or(false)) {
    sets.emplace_back("calendar_id", nullptr);
  } else {
    text("calendar_id", p.calendar_id);
  }
  text("location", p.location);
  text("notes", p.notes);
  text("date", p.date);
  text("end_date", p.end_date);
  text("start_time", p.start_time);
  text("end_time", p.end_time);
  flag("is_all_day", p.is_all_day);
  flag("recurring", p.recurring);
  text("recurring_frequency", p.recurring_frequency);
  flag("notifications", p.notifications);
  text("notification_time", p.notification_time);
  if (p.notification_lead_time)
    sets.emplace_back("notification_lead_time", *p.notification_lead_time);
  flag("notification_dismissed", p.notification_dismissed);
  text("block_anchor", p.block_anchor);
  // The same precedence as on create. A blank value detaches the page by writing null; with
  // neither field sent, the column is not mentioned at all.
  if (const auto& page = p.page_id ? p.page_id : p.node_id) {
    if (is_blank(*page)) {
      sets.emplace_back("page_id", nullptr);
    } else {
      sets.emplace_back("page_id", db::strip_md_suffixes(*page));
    }
  }
  return sets;
}

db::UpsertEventOp upsert_op(const std::string& id, const db::EventSyncRow& row) {
  return {id, row.page_id, row.title, row.start_time, row.end_time, row.is_all_day};
}

}  // namespace

Result<Json> create_scoped_event(const CreateEventPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();

  // Declared outside the callbacks because the sync operation and the reply are both built from it
  // after the write.
  db::ScopedEvent row;
  auto written = write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        row.id = p.id && !p.id->empty() ? *p.id : db::new_record_id(conn, db::kEventId);
        row.calendar_id = p.calendar_id && !is_blank(*p.calendar_id)
                              ? *p.calendar_id
                              : std::string(db::kDefaultCalendarId);
        row.location = p.location;
        row.notes = p.notes;
        row.title = p.title;
        // "2025-03-01T09:00:00" gives "2025-03-01". Without a 'T', `find` returns `npos` and
        // `substr` keeps the whole start text.
        row.date = p.date ? *p.date : p.start_time.substr(0, p.start_time.find('T'));
        // Uses the date settled on the line above, so the order of these two matters.
        row.end_date = p.end_date ? p.end_date : row.date;
        row.start_time = p.start_time;
        // A given end is stored as it is, with no comparison against the start.
        row.end_time = p.end_time ? *p.end_time : derived_end_time(p.start_time);
        row.is_all_day = p.is_all_day.value_or(false);
        row.recurring = p.recurring.value_or(false);
        row.recurring_frequency = p.recurring_frequency;
        row.notifications = p.notifications.value_or(false);
        row.notification_time = p.notification_time;
        row.notification_lead_time = p.notification_lead_time.value_or(0);
        row.notification_dismissed = p.notification_dismissed.value_or(false);
        row.block_anchor = p.block_anchor;
        // Needs the connection, since a page without a row is dropped and the event is then stored
        // with no page of its own.
        row.page_id = resolve_own_page(conn, p);
        if (auto upserted = db::upsert_event(conn, row); !upserted) return fail(upserted.message());

        // The workspace label stands unless the event has its own page and that page's title can
        // be read.
        row.source_title = db::kWorkspaceLabel;
        if (row.page_id)
          row.source_title =
              db::page_title_of_row(conn, *row.page_id).value_or(db::kWorkspaceLabel);
        if (auto linked = write_item_links(conn, row.id, kEvent, p, ItemWrite::create, row.page_id);
            !linked)
          return linked.error();
        // Listed after the links are written, so the reply includes those this call has just made.
        row.page_ids = db::page_first(row.page_id, db::list_item_page_ids(conn, row.id, kEvent));
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // Built from the finished row, so it carries the generated id and the derived end time and
        // not the raw payload.
        return db::UpsertEventOp{row.id,         row.page_id,  row.title,
                                 row.start_time, row.end_time, row.is_all_day};
      });
  if (!written) return written.error();
  // The reply repeats the tags of the payload, or an empty list; they are not read from the
  // database.
  row.tags = p.tags.value_or(std::vector<std::string>());
  return to_json(row);
}

Result<Json> update_scoped_event(const UpdateEventPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();

  // Stays empty when no sync row can be read for the id, and the second callback then records
  // nothing.
  std::optional<db::EventSyncRow> stored;
  // Starts out as the failure for an unknown id, and is replaced only once the event has been read
  // back or the read fails for another reason.
  Result<Json> reply = fail("Event with id '" + p.id + "' not found after update");
  auto written = write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        if (auto updated = db::update_event_columns(conn, p.id, event_changes(p)); !updated)
          return fail(updated.message());

        // The links are written for the id even when no event has it.
        if (auto linked = write_item_links(conn, p.id, kEvent, p, ItemWrite::update, p.page_id);
            !linked)
          return linked.error();

        // Read after the column changes, so the recorded operation holds the event's full new
        // state, including fields the payload left out.
        if (auto row = db::query_event_sync_row(conn, p.id)) stored = std::move(*row);
        // Read back inside the transaction, so no other writer comes between the change and the
        // reply.
        auto event = db::query_event_by_id(conn, p.id);
        if (event) {
          reply = to_json(*event);
        } else if (!event.error().is_no_rows()) {
          reply = fail(event.message());
        }
        // Success here means the writes went through. An unknown id is reported through `reply`
        // instead, so it does not undo the link writes above.
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        if (!stored) return std::nullopt;
        return upsert_op(p.id, *stored);
      });
  // A failed write takes priority; `reply` counts only when the transaction and its recording
  // succeeded.
  if (!written) return written.error();
  return reply;
}

Status delete_scoped_event(const std::string& id) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();

  return write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        if (auto deleted = db::delete_event_rows(conn, id); !deleted)
          return fail(deleted.message());
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // The id is all the operation needs, so nothing has to be saved from the row before it is
        // deleted.
        return db::DeleteEventOp{id};
      });
}

}  // namespace kestry::planner
