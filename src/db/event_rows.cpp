/*
 * Maps events between database rows and `ScopedEvent`, with their page links and tags kept in the
 * side tables `item_pages` and `item_tags`. Both reads share one select list and one row mapper,
 * then fill `page_ids` and `tags` from those side tables, which the mapper never touches. The read
 * by id asks for one event's links, while the scoped read loads the links of events in bulk and
 * joins them in memory. Writes here cover the event row alone, except that a delete clears the
 * links first.
 */
#include "db/event_rows.h"

#include <unordered_map>

#include "db/column_update.h"
#include "db/item_link_rows.h"
#include "db/query.h"
#include "db/statement.h"
#include "db/tag_rows.h"
#include "db/task_rows.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// `read_event_row` reads these columns by position, 0 for `e.id` to 18 for `source_title`, so a
// column added or moved here needs the same change there. The text ends after the join, so callers
// append their own WHERE with a leading space. COALESCE gives column 18 a value even when the LEFT
// JOIN finds no page.
constexpr const char* kEventColumns =
    "SELECT e.id, e.calendar_id, e.location, e.notes, e.title, e.date, e.end_date, "
    "e.start_time, e.end_time, e.is_all_day, e.recurring, e.recurring_frequency, "
    "e.notifications, e.notification_time, e.notification_lead_time, "
    "e.notification_dismissed, e.block_anchor, e.page_id, COALESCE(p.title, 'Entire "
    "Workspace') AS source_title FROM events e LEFT JOIN pages p ON e.page_id = p.id";

// Collects (item, other) pairs into one list per item, in the order the rows arrive. Items without
// a row get no key, so callers must look up with `find` and handle a miss.
std::unordered_map<std::string, std::vector<std::string>> grouped(const Connection& conn,
                                                                  const char* sql) {
  std::unordered_map<std::string, std::vector<std::string>> by_item;
  for (auto& [item, other] : query_list_skipping(conn, sql, {}, map_text_pair_row))
    by_item[item].push_back(std::move(other));
  return by_item;
}

}  // namespace

ScopedEvent read_event_row(Row& row) {
  ScopedEvent e;
  e.is_all_day = row.flag(9);
  e.recurring = row.flag(10);
  e.notifications = row.flag(12);
  e.notification_dismissed = row.integer_or_zero(15) != 0;
  e.page_id = row.optional_text(17);
  e.id = row.text(0);
  e.calendar_id = row.optional_text(1);
  e.location = row.optional_text(2);
  e.notes = row.optional_text(3);
  e.title = row.text(4);
  e.date = row.optional_text(5);
  e.end_date = row.optional_text(6);
  e.start_time = row.text(7);
  e.end_time = row.text(8);
  e.recurring_frequency = row.optional_text(11);
  e.notification_time = row.optional_text(13);
  e.notification_lead_time = row.optional_integer(14);
  e.block_anchor = row.optional_text(16);
  e.source_title = row.text(18);
  return e;
}

// On a conflict, only `calendar_id` and `page_id` go through COALESCE; the other optional columns
// are overwritten even by NULL. An upsert without location and calendar therefore clears a stored
// location but keeps a stored calendar. Detaching an event from its page needs
// `update_event_columns`. The 18 bound values must stay in the order of the column list, as the
// placeholders are unnumbered.
DbStatus upsert_event(const Connection& conn, const ScopedEvent& e) {
  return status_of(conn.execute(
      "INSERT INTO events (id, calendar_id, location, notes, title, date, end_date, start_time, "
      "end_time, is_all_day, recurring, recurring_frequency, notifications, notification_time, "
      "notification_lead_time, notification_dismissed, block_anchor, page_id, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(id) DO UPDATE SET "
      "calendar_id=COALESCE(excluded.calendar_id, events.calendar_id), "
      "location=excluded.location, notes=excluded.notes, title=excluded.title, "
      "date=excluded.date, end_date=excluded.end_date, start_time=excluded.start_time, "
      "end_time=excluded.end_time, is_all_day=excluded.is_all_day, "
      "recurring=excluded.recurring, recurring_frequency=excluded.recurring_frequency, "
      "notifications=excluded.notifications, notification_time=excluded.notification_time, "
      "notification_lead_time=excluded.notification_lead_time, "
      "notification_dismissed=excluded.notification_dismissed, "
      "block_anchor=excluded.block_anchor, page_id=COALESCE(excluded.page_id, events.page_id), "
      "updated_at=CURRENT_TIMESTAMP",
      {e.id, e.calendar_id, e.location, e.notes, e.title, e.date, e.end_date, e.start_time,
       e.end_time, e.is_all_day ? 1 : 0, e.recurring ? 1 : 0, e.recurring_frequency,
       e.notifications ? 1 : 0, e.notification_time, e.notification_lead_time,
       e.notification_dismissed ? 1 : 0, e.block_anchor, e.page_id}));
}

DbStatus update_event_columns(const Connection& conn, const std::string& id,
                              const std::vector<std::pair<std::string, SqlValue>>& sets) {
  return update_columns_by_id(conn, "events", id, sets);
}

DbResult<EventSyncRow> query_event_sync_row(const Connection& conn, const std::string& id) {
  return query_row(
      conn, "SELECT page_id, title, start_time, end_time, is_all_day FROM events WHERE id = ?1",
      {id}, [](Row& row) {
        EventSyncRow r;
        r.is_all_day = row.flag(4);
        r.page_id = row.optional_text(0);
        r.title = row.text(1);
        r.start_time = row.text(2);
        r.end_time = row.text(3);
        return r;
      });
}

DbStatus delete_event_rows(const Connection& conn, const std::string& id) {
  for (const char* sql : {"DELETE FROM item_tags WHERE item_id = ? AND item_type = 'event'",
                          "DELETE FROM item_pages WHERE item_id = ? AND item_type = 'event'"}) {
    // A false status ends the delete here, before the event row itself is touched.
    if (auto kept = execute_undoing_failure(conn, sql, {id}); !kept) return kept;
  }
  return status_of(conn.execute("DELETE FROM events WHERE id = ?", {id}));
}

DbResult<ScopedEvent> query_event_by_id(const Connection& conn, const std::string& id) {
  auto event = query_row(conn, std::string(kEventColumns) + " WHERE e.id = ?1 LIMIT 1", {id},
                         read_event_row);
  if (!event) return event;
  // The link list is merged with the event's own page, so `page_ids` also covers an event whose
  // page has no row in `item_pages`.
  event->page_ids = page_first(event->page_id, list_item_page_ids(conn, id, "event"));
  // Failing to read the tags leaves `tags` empty and still returns the event.
  if (auto tags = list_item_tags(conn, id, "event"))
    for (const auto& tag : *tags) event->tags.push_back(tag.id);
  return event;
}

DbResult<std::vector<ScopedEvent>> query_scoped_events(const Connection& conn,
                                                       const std::optional<std::string>& scope,
                                                       const std::optional<std::string>& calendar) {
  // Parameter 1 serves both the walk and the filter. When it is NULL, `id = NULL` matches nothing
  // and SubTree stays empty, but `?1 IS NULL` lets events through regardless. With page A as scope
  // and B as its child, SubTree is {A, B}, so an event on another page with a link to B is found
  // as well. EXISTS, unlike a join, returns an event linked to both A and B once.
  auto stmt = conn.prepare(
      "WITH RECURSIVE SubTree AS (SELECT id FROM pages WHERE id = ?1 UNION SELECT p.id FROM "
      "pages p JOIN SubTree st ON p.parent_id = st.id) " +
      std::string(kEventColumns) +
      " WHERE (?1 IS NULL OR e.page_id IS NULL OR e.page_id IN (SELECT id FROM SubTree) OR "
      "EXISTS (SELECT 1 FROM item_pages ip WHERE ip.item_id = e.id AND ip.item_type = 'event' "
      "AND ip.page_id IN (SELECT id FROM SubTree))) AND (?2 IS NULL OR e.calendar_id = ?2) "
      "ORDER BY e.start_time ASC");
  if (!stmt) return stmt.error();
  const Params params{scope, calendar};
  if (auto bound = stmt->bind(params); !bound) return bound.error();
  // This trial step brings a failure at the first row to the caller; the skipping read below would
  // leave it out and make it look like a shorter or empty list.
  if (auto first = stmt->step(); !first) return first.error();

  // Two queries fetch the links and tags for the whole result, instead of two more for each event.
  auto links = grouped(conn, "SELECT item_id, page_id FROM item_pages WHERE item_type = 'event'");
  auto tags = grouped(conn, "SELECT item_id, tag_id FROM item_tags WHERE item_type = 'event'");
  std::vector<ScopedEvent> events = query_list_skipping(*stmt, params, read_event_row);
  for (ScopedEvent& e : events) {
    auto found = links.find(e.id);
    // Moving the list out of the map is fine because an event id occurs once in the result, so no
    // later event looks for the same entry.
    e.page_ids = page_first(
        e.page_id, found == links.end() ? std::vector<std::string>() : std::move(found->second));
    if (auto it = tags.find(e.id); it != tags.end()) e.tags = std::move(it->second);
  }
  return events;
}

}  // namespace kestry::db
