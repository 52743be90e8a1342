// The workspace schema and the pass that creates and upgrades it.
//
// There is no schema version: the pass runs every statement on each first open of a file and
// relies on CREATE ... IF NOT EXISTS, column additions whose failure is harmless, idempotent
// back-fills and the legacy migrations. A statement whose failure matters ends the pass with
// its error; the next open retries it.
//
// A pass with nothing to do reads no table whole: the back-fills find their rows through
// indexes that hold only rows still to fill, and the derived rows that depend on every page or
// item (note shadows, page links of tasks and events) are brought up to date from records of
// what changed since the last pass (note_shadows.h, item_page_links.h).
//
// Thread-safety: runs on the caller's connection and thread.
#pragma once

#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

inline constexpr const char* kCreateUserProfileSql =
    "CREATE TABLE IF NOT EXISTS user_profile (\n"
    "    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
    "    user_id TEXT,\n"
    "    email TEXT,\n"
    "    full_name TEXT,\n"
    "    first_name TEXT,\n"
    "    role TEXT,\n"
    "    raw_data TEXT,\n"
    "    created_at TEXT,\n"
    "    updated_at INTEGER NOT NULL\n"
    ")";

// The current `tasks` and `events` tables under a given name, for the rebuilds of older
// tables (which create the new table under a temporary name first).
std::string create_tasks_table_sql(std::string_view table);
std::string create_events_table_sql(std::string_view table);

// The tables the other steps build on: profile, pages, index, tags, calendars, planner.
DbStatus ensure_base_tables(const Connection& conn);

// The whole pass: base tables, legacy migrations, the rest of the tables, the profile copy
// from the application-level database, page id normalisation and the note shadows.
DbStatus ensure_workspace_schema(const Connection& conn);

// The pass as the first open runs it: it writes nothing when there is nothing to do (found out
// without the write lock), and otherwise runs in one immediate transaction, so that a database
// another program keeps locked gives one error within the busy timeout.
DbStatus run_workspace_schema_pass(const Connection& conn);

}  // namespace kestry::db
