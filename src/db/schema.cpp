#include "db/schema.h"

#include "db/item_page_links.h"
#include "db/legacy_migration.h"
#include "db/md_page_ids.h"
#include "db/note_shadows.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/unindexed_pages.h"
#include "db/ranked_page_rows.h"
#include "db/tag_tables.h"
#include "db/user_profile_rows.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

// A statement whose failure ends the pass.
DbStatus stop(const Connection& conn, std::string_view sql) { return conn.execute_batch(sql); }
// A statement whose failure is harmless: a column that exists, a column that is gone.
void go_on(const Connection& conn, std::string_view sql) { (void)conn.execute_batch(sql); }
// A write whose rows `probe` finds first: a statement that writes asks for the write lock even
// when it changes nothing, and a pass with nothing to do must not write (schema_pass below).
void go_on_when(const Connection& conn, std::string_view probe, std::string_view sql) {
  if (query_row_exists(conn, probe, {})) go_on(conn, sql);
}
void go_on_unless(const Connection& conn, std::string_view probe, std::string_view sql) {
  if (!query_row_exists(conn, probe, {})) go_on(conn, sql);
}

constexpr const char* kCreatePages =
    "CREATE TABLE IF NOT EXISTS pages (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    title TEXT NOT NULL,\n"
    "    content TEXT NOT NULL DEFAULT '',\n"
    "    parent_id TEXT,\n"
    "    cover_image TEXT,\n"
    "    cover_width TEXT,\n"
    "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "    access_count INTEGER NOT NULL DEFAULT 0,\n"
    "    last_accessed_at DATETIME,\n"
    "    edit_count INTEGER NOT NULL DEFAULT 0,\n"
    "    is_favorite INTEGER NOT NULL DEFAULT 0\n"
    ")";

constexpr const char* kCreateCalendars =
    "CREATE TABLE IF NOT EXISTS calendars (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    name TEXT NOT NULL,\n"
    "    color TEXT NOT NULL,\n"
    "    is_visible INTEGER NOT NULL DEFAULT 1,\n"
    "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
    ")";

constexpr const char* kCreateSubtasks =
    "CREATE TABLE IF NOT EXISTS subtasks (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,\n"
    "    title TEXT NOT NULL,\n"
    "    status TEXT NOT NULL DEFAULT 'todo',\n"
    "    priority TEXT NOT NULL DEFAULT 'none',\n"
    "    deadline TEXT,\n"
    "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
    ")";

constexpr const char* kCreateItemPages =
    "CREATE TABLE IF NOT EXISTS item_pages (\n"
    "    item_id TEXT NOT NULL,\n"
    "    item_type TEXT NOT NULL CHECK(item_type IN ('task', 'event')),\n"
    "    page_id TEXT NOT NULL,\n"
    "    PRIMARY KEY (item_id, item_type, page_id)\n"
    ")";

constexpr const char* kCreateNotesView =
    "CREATE VIEW IF NOT EXISTS notes AS SELECT\n"
    "    id AS relative_path, id, title, content, parent_id, cover_image, cover_width,\n"
    "    created_at, updated_at, access_count, last_accessed_at, edit_count, is_favorite\n"
    "FROM pages";

constexpr const char* kCreateImages =
    "CREATE TABLE IF NOT EXISTS images (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    vault_path TEXT,\n"
    "    filename TEXT NOT NULL,\n"
    "    mime_type TEXT NOT NULL,\n"
    "    data TEXT NOT NULL,\n"
    "    width INTEGER,\n"
    "    height INTEGER,\n"
    "    size_bytes INTEGER,\n"
    "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
    ")";

constexpr const char* kCreateCustomDictionaries =
    "CREATE TABLE IF NOT EXISTS custom_dictionaries (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    vault_path TEXT,\n"
    "    name TEXT NOT NULL,\n"
    "    language TEXT,\n"
    "    word_count INTEGER DEFAULT 0,\n"
    "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
    ")";

constexpr const char* kCreateDictionaryWords =
    "CREATE TABLE IF NOT EXISTS dictionary_words (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    dictionary_id TEXT NOT NULL,\n"
    "    word TEXT NOT NULL,\n"
    "    FOREIGN KEY(dictionary_id) REFERENCES custom_dictionaries(id) ON DELETE CASCADE,\n"
    "    UNIQUE(dictionary_id, word)\n"
    ")";

constexpr const char* kCreateHlcState =
    "CREATE TABLE IF NOT EXISTS _sync_hlc_state (\n"
    "    entity_type TEXT NOT NULL,\n"
    "    entity_id TEXT NOT NULL,\n"
    "    updated_hlc TEXT NOT NULL,\n"
    "    base_hash TEXT,\n"
    "    is_deleted INTEGER DEFAULT 0,\n"
    "    PRIMARY KEY (entity_type, entity_id)\n"
    ")";

constexpr const char* kCreateAppliedOps =
    "CREATE TABLE IF NOT EXISTS _sync_applied_ops (\n"
    "    device_id TEXT NOT NULL,\n"
    "    seq INTEGER NOT NULL,\n"
    "    hlc TEXT NOT NULL,\n"
    "    PRIMARY KEY (device_id, seq)\n"
    ")";

constexpr const char* kCreateDocumentConflicts =
    "CREATE TABLE IF NOT EXISTS _document_conflicts (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    relative_path TEXT NOT NULL,\n"
    "    local_content TEXT NOT NULL,\n"
    "    remote_content TEXT NOT NULL,\n"
    "    base_content TEXT NOT NULL,\n"
    "    remote_device_id TEXT NOT NULL,\n"
    "    created_hlc TEXT NOT NULL,\n"
    "    resolved INTEGER DEFAULT 0\n"
    ")";

// The rebuild test below looks for this exact key text.
constexpr const char* kShadowKey = "PRIMARY KEY (relative_path, base_hash)";

constexpr const char* kCreateNoteShadows =
    "CREATE TABLE IF NOT EXISTS _note_shadows (\n"
    "    relative_path TEXT NOT NULL,\n"
    "    base_hash TEXT NOT NULL,\n"
    "    base_content TEXT NOT NULL,\n"
    "    updated_hlc TEXT NOT NULL,\n"
    "    PRIMARY KEY (relative_path, base_hash)\n"
    ")";

constexpr const char* kCreateSyncRenames =
    "CREATE TABLE IF NOT EXISTS _sync_renames (\n"
    "    old_path TEXT PRIMARY KEY,\n"
    "    new_path TEXT NOT NULL,\n"
    "    updated_hlc TEXT NOT NULL\n"
    ")";

// How far this database has applied each op-log file, by file name: where its replay goes on,
// and the start of the last frame before that place, by which a replaced file is told.
constexpr const char* kCreateOplogOffsets =
    "CREATE TABLE IF NOT EXISTS _sync_oplog_offsets (\n"
    "    file_name TEXT PRIMARY KEY,\n"
    "    applied_offset INTEGER NOT NULL,\n"
    "    last_frame_offset INTEGER NOT NULL\n"
    ")";

// The workspace database is created with the application-level profile when it has none: its
// row as stored, so that both copies read back as the same profile.
void copy_app_profile(const Connection& conn) {
  if (query_row_exists(conn, "SELECT 1 FROM user_profile WHERE id = 1", {})) return;
  auto app_db = open_app_db();
  if (!app_db) return;
  auto row = load_user_profile_row(*app_db);
  if (row && row->has_value()) (void)save_user_profile_row(conn, **row);
}

}  // namespace

std::string create_tasks_table_sql(std::string_view table) {
  return "CREATE TABLE IF NOT EXISTS " + std::string(table) +
         " (\n"
         "    id TEXT PRIMARY KEY,\n"
         "    title TEXT NOT NULL,\n"
         "    description TEXT,\n"
         "    status TEXT NOT NULL DEFAULT 'None' CHECK(status IN ('None', 'To Do', 'In "
         "Progress', 'Done')),\n"
         "    priority TEXT NOT NULL DEFAULT 'None' CHECK(priority IN ('None', 'Low', 'Medium', "
         "'High', 'Urgent')),\n"
         "    due_date DATETIME,\n"
         "    deadline TEXT,\n"
         "    recurring INTEGER NOT NULL DEFAULT 0,\n"
         "    recurring_frequency TEXT,\n"
         "    notifications INTEGER NOT NULL DEFAULT 0,\n"
         "    notification_time TEXT,\n"
         "    notification_dismissed INTEGER DEFAULT 0,\n"
         "    block_anchor TEXT,\n"
         "    page_id TEXT REFERENCES pages(id) ON DELETE SET NULL,\n"
         "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
         "    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
         ")";
}

std::string create_events_table_sql(std::string_view table) {
  return "CREATE TABLE IF NOT EXISTS " + std::string(table) +
         " (\n"
         "    id TEXT PRIMARY KEY,\n"
         "    calendar_id TEXT REFERENCES calendars(id) ON DELETE SET NULL,\n"
         "    title TEXT NOT NULL,\n"
         "    location TEXT,\n"
         "    notes TEXT,\n"
         "    date TEXT,\n"
         "    end_date TEXT,\n"
         "    start_time DATETIME NOT NULL,\n"
         "    end_time DATETIME NOT NULL,\n"
         "    is_all_day INTEGER NOT NULL DEFAULT 0,\n"
         "    recurring INTEGER NOT NULL DEFAULT 0,\n"
         "    recurring_frequency TEXT,\n"
         "    notifications INTEGER NOT NULL DEFAULT 0,\n"
         "    notification_time TEXT,\n"
         "    notification_lead_time INTEGER DEFAULT 0,\n"
         "    notification_dismissed INTEGER DEFAULT 0,\n"
         "    block_anchor TEXT,\n"
         "    page_id TEXT REFERENCES pages(id) ON DELETE SET NULL,\n"
         "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
         "    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
         ")";
}

DbStatus ensure_base_tables(const Connection& conn) {
  if (auto s = stop(conn, kCreateUserProfileSql); !s) return s;

  if (auto s = stop(conn, kCreatePages); !s) return s;
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_pages_parent_id ON pages(parent_id)");
  go_on(conn, "ALTER TABLE pages ADD COLUMN access_count INTEGER NOT NULL DEFAULT 0");
  go_on(conn, "ALTER TABLE pages ADD COLUMN last_accessed_at DATETIME");
  go_on(conn, "ALTER TABLE pages ADD COLUMN edit_count INTEGER NOT NULL DEFAULT 0");
  go_on(conn, "ALTER TABLE pages ADD COLUMN is_favorite INTEGER NOT NULL DEFAULT 0");
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_pages_relevance ON pages(updated_at, access_count, "
        "edit_count, is_favorite)");
  // Everything the ranked page list orders by, so that ranking reads the index, not the pages.
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_pages_ranking ON pages(id, title, updated_at, "
        "access_count, edit_count, is_favorite)");
  // A ranked list cut to a limit reads pages by descending access count, edit count and change
  // time, and first those no such order bounds (favourites, odd change times): each from an
  // index that holds every column of the score, so that it stops early without reading pages.
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_pages_rank_access ON pages(access_count, edit_count, "
        "updated_at, is_favorite) WHERE access_count > 0");
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_pages_rank_edits ON pages(edit_count, access_count, "
        "updated_at, is_favorite) WHERE edit_count > 0");
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_pages_rank_favorite ON pages(is_favorite, access_count, "
        "edit_count, updated_at) WHERE is_favorite > 0");
  go_on(conn, std::string("CREATE INDEX IF NOT EXISTS idx_pages_rank_odd_time ON pages("
                          "updated_at, access_count, edit_count, is_favorite) WHERE NOT ") +
                  kPlainChangeTime);
  go_on(conn,
        "CREATE VIRTUAL TABLE IF NOT EXISTS pages_fts USING fts5(id UNINDEXED, title, content, "
        "tokenize='porter unicode61')");
  // The index's rows are replaced by page id on every save; FTS5 itself can only find an
  // unindexed column by reading every row, so the id column of its content table gets an index.
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_pages_fts_page_id ON pages_fts_content(c0)");

  if (auto s = ensure_tag_tables(conn); !s) return s;

  if (auto s = stop(conn, kCreateCalendars); !s) return s;
  go_on_unless(conn, "SELECT 1 FROM calendars WHERE id = 'default'",
               "INSERT OR IGNORE INTO calendars (id, name, color, is_visible) VALUES ('default', "
               "'Personal', '#7a2048', 1)");

  if (auto s = stop(conn, create_tasks_table_sql("tasks")); !s) return s;
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_tasks_page_id ON tasks(page_id)");
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_tasks_status ON tasks(status)");
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_tasks_due_date ON tasks(due_date)");
  go_on(conn, "ALTER TABLE tasks ADD COLUMN description TEXT");
  go_on(conn, "ALTER TABLE tasks ADD COLUMN deadline TEXT");
  go_on(conn, "ALTER TABLE tasks ADD COLUMN notification_dismissed INTEGER DEFAULT 0");
  // The back-fills read only the rows they change, from indexes of just those rows.
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_tasks_deadline_missing ON tasks(due_date) WHERE deadline "
        "IS NULL AND due_date IS NOT NULL");
  // The planner would rather read every task without a deadline through idx_tasks_deadline.
  if (query_row_exists(conn,
                       "SELECT 1 FROM tasks WHERE deadline IS NULL AND due_date IS NOT NULL", {}) &&
      !conn.execute_batch("UPDATE tasks INDEXED BY idx_tasks_deadline_missing SET deadline = "
                          "due_date WHERE deadline IS NULL AND due_date IS NOT NULL")) {
    go_on(conn,
          "UPDATE tasks SET deadline = due_date WHERE deadline IS NULL AND due_date IS NOT NULL");
  }
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_tasks_deadline ON tasks(deadline)");

  if (auto s = stop(conn, kCreateSubtasks); !s) return s;
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_subtasks_task_id ON subtasks(task_id)");

  if (auto s = stop(conn, create_events_table_sql("events")); !s) return s;
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_events_page_id ON events(page_id)");
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_events_date ON events(date)");
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_events_start_time ON events(start_time)");
  go_on(conn,
        "ALTER TABLE events ADD COLUMN calendar_id TEXT REFERENCES calendars(id) ON DELETE SET "
        "NULL");
  go_on(conn, "ALTER TABLE events ADD COLUMN location TEXT");
  go_on(conn, "ALTER TABLE events ADD COLUMN notes TEXT");
  go_on(conn, "ALTER TABLE events ADD COLUMN end_date TEXT");
  go_on(conn, "ALTER TABLE events ADD COLUMN notification_lead_time INTEGER DEFAULT 0");
  go_on(conn, "ALTER TABLE events ADD COLUMN notification_dismissed INTEGER DEFAULT 0");
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_events_calendar_id ON events(calendar_id)");
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_events_end_date_missing ON events(date) WHERE end_date "
        "IS NULL AND date IS NOT NULL");
  go_on_when(conn, "SELECT 1 FROM events WHERE end_date IS NULL AND date IS NOT NULL",
             "UPDATE events SET end_date = date WHERE end_date IS NULL AND date IS NOT NULL");
  go_on_when(conn, "SELECT 1 FROM events WHERE calendar_id IS NULL",
             "UPDATE events SET calendar_id = 'default' WHERE calendar_id IS NULL");

  if (auto s = stop(conn, kCreateItemPages); !s) return s;
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_item_pages_lookup ON item_pages(item_id, item_type)");
  go_on(conn, "CREATE INDEX IF NOT EXISTS idx_item_pages_page ON item_pages(page_id)");
  const bool record_whole = ensure_unlinked_item_record(conn);
  link_items_to_pages(conn, /*every_item=*/!record_whole);
  return {};
}

DbStatus ensure_workspace_schema(const Connection& conn) {
  if (auto s = ensure_base_tables(conn); !s) return s;
  if (auto s = migrate_legacy_tables(conn); !s) return s;
  go_on(conn, kCreateNotesView);
  copy_app_profile(conn);

  if (auto s = stop(conn, kCreateImages); !s) return s;
  if (auto s = stop(conn, kCreateCustomDictionaries); !s) return s;
  if (auto s = stop(conn, kCreateDictionaryWords); !s) return s;
  go_on(conn,
        "CREATE INDEX IF NOT EXISTS idx_dict_words ON dictionary_words(dictionary_id, word)");
  if (auto s = stop(conn, kCreateHlcState); !s) return s;
  if (auto s = stop(conn, kCreateAppliedOps); !s) return s;
  if (auto s = stop(conn, kCreateDocumentConflicts); !s) return s;

  auto shadow_sql = query_row_first_text(
      conn, "SELECT sql FROM sqlite_master WHERE type='table' AND name='_note_shadows'", {});
  if (shadow_sql && shadow_sql->find(kShadowKey) == std::string::npos)
    go_on(conn, "DROP TABLE IF EXISTS _note_shadows");
  if (auto s = stop(conn, kCreateNoteShadows); !s) return s;
  if (auto s = stop(conn, kCreateSyncRenames); !s) return s;
  if (auto s = stop(conn, kCreateOplogOffsets); !s) return s;
  if (auto s = ensure_unindexed_page_record(conn); !s) return s;
  const bool record_whole = ensure_unseeded_page_record(conn);
  create_md_id_indexes(conn);

  normalize_md_page_ids(conn);
  seed_note_shadows(conn, record_whole ? ShadowSeeding::recorded_pages : ShadowSeeding::every_page);
  return {};
}

DbStatus run_workspace_schema_pass(const Connection& conn) {
  // First without writing: the connection is query-only, so a statement that would write is
  // refused at once instead of waiting for the write lock. None refused: nothing to do.
  {
    ReadOnlyRefusals refusals;
    (void)conn.execute_batch("PRAGMA query_only = ON");
    DbStatus dry;
    {
      auto look = Transaction::begin(conn, TransactionMode::deferred);
      if (look) {
        dry = ensure_workspace_schema(conn);
      } else {
        dry = look.error();
      }
    }
    (void)conn.execute_batch("PRAGMA query_only = OFF");
    if (dry && refusals.count() == 0) return {};
  }
  // Then in one immediate transaction: the write lock is waited for once, for the busy
  // timeout, and a database another program keeps locked gives one error. The legacy
  // migrations rebuild tables with foreign keys off, which cannot change inside a transaction.
  (void)conn.execute_batch("PRAGMA foreign_keys = OFF");
  DbStatus result;
  {
    auto tx = Transaction::begin(conn);
    if (!tx) {
      result = tx.error();
    } else {
      result = ensure_workspace_schema(conn);
      if (result) result = tx->commit();
    }
  }
  (void)conn.execute_batch("PRAGMA foreign_keys = ON");
  return result;
}

}  // namespace kestry::db
