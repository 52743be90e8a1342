// Events: the upsert of a create, the column update, the delete with the event's links, and
// the reads by id and by scope.
//
// Unlike a task, an event without an own page belongs to every scope. A scope's pages are found
// by the same recursive walk as the tasks' (page ids only, combined with UNION), so a parent
// cycle planted by hand ends the walk.
//
// Thread-safety: runs on the caller's connection; writers hold `workspace_write_lock`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/row.h"

namespace kestry::db {

// The source title of an event without a page, or whose page has no row, when read back.
inline constexpr const char* kEntireWorkspaceLabel = "Entire Workspace";

struct ScopedEvent {
  std::string id;
  std::optional<std::string> calendar_id;
  std::optional<std::string> location;
  std::optional<std::string> notes;
  std::string title;
  std::optional<std::string> date;
  std::optional<std::string> end_date;
  std::string start_time;
  std::string end_time;
  bool is_all_day = false;
  bool recurring = false;
  std::optional<std::string> recurring_frequency;
  bool notifications = false;
  std::optional<std::string> notification_time;
  std::optional<int64_t> notification_lead_time;
  bool notification_dismissed = false;
  std::optional<std::string> block_anchor;
  std::optional<std::string> page_id;
  std::vector<std::string> page_ids;
  std::string source_title = kEntireWorkspaceLabel;
  std::vector<std::string> tags;
};

// The columns an event's sync operation carries, as stored.
struct EventSyncRow {
  std::optional<std::string> page_id;
  std::string title;
  std::string start_time;
  std::string end_time;
  bool is_all_day = false;
};

// The event select list (19 columns, events e LEFT JOIN pages p); page lists left empty.
ScopedEvent read_event_row(Row& row);

// Every column from `event` but `created_at`; an existing row keeps its calendar and page when
// the new ones are absent. Lists and the source title are not written.
DbStatus upsert_event(const Connection& conn, const ScopedEvent& event);
// `sets` are (column, value) pairs; "updated_at = CURRENT_TIMESTAMP" is always added. An id
// without a row changes nothing and is no error.
DbStatus update_event_columns(const Connection& conn, const std::string& id,
                              const std::vector<std::pair<std::string, SqlValue>>& sets);
// No row is "Query returned no rows".
DbResult<EventSyncRow> query_event_sync_row(const Connection& conn, const std::string& id);
// The event's tag links and page links (each allowed to fail and undone alone), then the row,
// whose failure is the answer.
DbStatus delete_event_rows(const Connection& conn, const std::string& id);

// No row is "Query returned no rows"; `pageIds` filled (page first), `tags` too.
DbResult<ScopedEvent> query_event_by_id(const Connection& conn, const std::string& id);
// `scope` and `calendar` are trimmed ids, or absent for no condition. By start text; each
// event with its page links and tag ids; a failing row or side list is left out.
DbResult<std::vector<ScopedEvent>> query_scoped_events(const Connection& conn,
                                                       const std::optional<std::string>& scope,
                                                       const std::optional<std::string>& calendar);

}  // namespace kestry::db
