#include "db/legacy_migration.h"

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "common/time.h"
#include "db/dangling_references.h"
#include "db/legacy_boards.h"
#include "db/page_id.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/transaction.h"
#include "format/index_text.h"

namespace kestry::db {
namespace {

bool table_exists(const Connection& conn, const char* name) {
  return query_row_exists(conn, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1",
                          {name})
      .ok();
}

bool has_column(const Connection& conn, const char* table, const char* column) {
  return query_row_exists(conn, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2",
                          {table, column})
      .ok();
}

// A select of the old table's columns, NULL in place of one the old table never had, so
// that an older layout than expected still migrates instead of blocking every open.
std::string select_old(const Connection& conn, const char* table,
                       std::initializer_list<const char*> columns) {
  std::string sql = "SELECT ";
  bool first = true;
  for (const char* column : columns) {
    if (!first) sql += ", ";
    first = false;
    sql += has_column(conn, table, column) ? std::string(column)
                                           : std::string("NULL AS ") + column;
  }
  return sql + " FROM " + table;
}

DbError step_error(const std::string& what, const DbError& cause) {
  DbError error = cause;
  error.message = "Legacy migration of " + what + " failed: " + cause.message;
  return error;
}

// Ids for rows that arrive without one: the prefix and the current Unix time in
// milliseconds, with a counter when that id is taken already.
class IdMaker {
 public:
  explicit IdMaker(const Connection& conn) : conn_(conn) {}

  std::string make(const std::string& prefix, const char* exists_sql) {
    const int64_t now = unix_millis_now();
    const std::string base = prefix + std::to_string(now < 0 ? 0 : now);
    std::string id = base;
    for (int n = 1; made_.count(id) > 0 || query_row_exists(conn_, exists_sql, {id}).ok(); ++n)
      id = base + "_" + std::to_string(n);
    made_.insert(id);
    return id;
  }

 private:
  const Connection& conn_;
  std::set<std::string> made_;
};

constexpr const char* kTaskExists = "SELECT 1 FROM tasks WHERE id = ?1";

// The page of an old item: its node id without ".md", when such a page exists.
std::optional<std::string> page_for_node(const Connection& conn,
                                         const std::optional<std::string>& node_id) {
  if (!node_id) return std::nullopt;
  std::string id = strip_md_suffixes(*node_id);
  if (!query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?1", {id})) return std::nullopt;
  return id;
}

struct OldNote {
  std::string path;
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
};

struct Folder {
  std::string id;
  std::optional<std::string> parent;
  std::string title;
};

DbStatus add_folders(const Connection& conn) {
  auto select = conn.prepare("SELECT id, parent_id, title FROM nodes WHERE type = 'folder'");
  if (!select) return {};  // no `nodes` table: no folders
  auto folders = query_list_strict(*select, {}, [](Row& row) {
    Folder f;
    f.id = strip_md_suffixes(row.text(0));
    f.parent = row.optional_text(1);
    f.title = row.optional_text(2).value_or("Untitled");
    return f;
  });
  if (!folders) return folders.error();
  for (const Folder& f : *folders) {
    auto r = conn.execute(
        "INSERT INTO pages (id, title, content, parent_id, created_at, updated_at) VALUES (?1, "
        "?2, '', ?3, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(id) DO NOTHING",
        {f.id, f.title, f.parent});
    if (!r) return r.error();
  }
  return {};
}

std::optional<std::string> note_parent(const Connection& conn, const std::string& id) {
  auto from_nodes = query_row(conn, "SELECT parent_id FROM nodes WHERE id = ?1", {id},
                              [](Row& row) { return row.optional_text(0); });
  if (from_nodes) return *from_nodes;
  return page_parent_of(id);
}

// Notes become pages; the tasks of boards found in them are collected for later, when the
// `tasks` table is the current one.
DbStatus migrate_notes(const Connection& conn, std::vector<BoardTask>& board_tasks) {
  auto notes = query_list_strict(
      conn, select_old(conn, "notes", {"relative_path", "content", "cover_image", "cover_width"}),
      {}, [](Row& row) {
        OldNote n;
        n.path = row.text(0);
        n.content = row.optional_text(1).value_or("");
        n.cover_image = row.optional_text(2);
        n.cover_width = row.optional_text(3);
        return n;
      });
  if (!notes) return notes.error();
  if (auto s = add_folders(conn); !s) return s;

  for (const OldNote& note : *notes) {
    const std::string id = strip_md_suffixes(note.path);
    std::string content = note.content;
    if (auto board = parse_board(content)) {
      board_tasks.insert(board_tasks.end(), board->begin(), board->end());
      content.clear();
    }
    const std::string title = page_title_of(id);
    auto written = conn.execute(
        "INSERT OR REPLACE INTO pages (id, title, content, parent_id, cover_image, cover_width) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        {id, title, content, note_parent(conn, id), note.cover_image, note.cover_width});
    if (!written) return written.error();
    if (auto s = execute_best_effort(conn, "DELETE FROM pages_fts WHERE id = ?1", {id}); !s) return s;
    if (auto s = execute_best_effort(
            conn, "INSERT INTO pages_fts (id, title, content) VALUES (?1, ?2, ?3)",
            {id, title, format::strip_page_text_for_index(content)});
        !s)
      return s;
  }
  return {};
}

DbStatus insert_board_tasks(const Connection& conn, IdMaker& ids,
                            const std::vector<BoardTask>& tasks) {
  for (const BoardTask& t : tasks) {
    const std::string id = t.id ? *t.id : ids.make(t.id_prefix, kTaskExists);
    auto r = conn.execute(
        "INSERT INTO tasks (id, title, description, status, priority, due_date, recurring, "
        "notifications, page_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, NULL) "
        "ON CONFLICT(id) DO NOTHING",
        {id, t.title, t.description, t.status, t.priority, t.due_date});
    if (!r) return r.error();
  }
  return {};
}

DbStatus drop_note_tables(const Connection& conn) {
  if (auto r = conn.execute("DROP TABLE IF EXISTS notes"); !r) return r.error();
  // Left behind, these are never read again; a failure here does not hold the pages back.
  for (const char* sql : {"DROP TABLE IF EXISTS notes_fts", "DROP TABLE IF EXISTS documents",
                          "DROP TABLE IF EXISTS nodes"}) {
    if (auto s = execute_best_effort(conn, sql, {}); !s) return s;
  }
  return {};
}

// A fresh table for the rows of a rebuild; one left by an interrupted earlier try goes first.
DbStatus create_rebuild_table(const Connection& conn, const std::string& temporary,
                              const std::string& create_sql) {
  if (auto r = conn.execute("DROP TABLE IF EXISTS " + temporary); !r) return r.error();
  if (auto r = conn.execute(create_sql); !r) return r.error();
  return {};
}

// Replaces an old table by a current one: the rows go into a new table under a temporary
// name, the old table is dropped and the new one takes its name. Foreign keys are off, so
// the drop touches no other table.
DbStatus swap_in(const Connection& conn, const char* table, const std::string& temporary) {
  if (auto r = conn.execute("DROP TABLE " + std::string(table)); !r) return r.error();
  if (auto r = conn.execute("ALTER TABLE " + temporary + " RENAME TO " + table); !r)
    return r.error();
  return ensure_base_tables(conn);  // indexes and back-fills of the current table
}

struct OldTask {
  std::optional<std::string> id, node_id, title, status, priority, due_date;
};

DbStatus rebuild_tasks(const Connection& conn, IdMaker& ids) {
  auto old = query_list_strict(
      conn, select_old(conn, "tasks", {"id", "node_id", "title", "status", "priority", "due_date"}),
      {}, [](Row& row) {
        OldTask t;
        t.id = row.optional_text(0);
        t.node_id = row.optional_text(1);
        t.title = row.optional_text(2);
        t.status = row.optional_text(3);
        t.priority = row.optional_text(4);
        t.due_date = row.optional_text(5);
        return t;
      });
  if (!old) return old.error();
  const std::string temporary = "_tasks_rebuild";
  if (auto s = create_rebuild_table(conn, temporary, create_tasks_table_sql(temporary)); !s)
    return s;
  for (const OldTask& t : *old) {
    const std::string id = t.id ? *t.id : ids.make("task_", kTaskExists);
    auto r = conn.execute(
        "INSERT INTO _tasks_rebuild (id, title, description, status, priority, due_date, "
        "recurring, notifications, page_id) VALUES (?1, ?2, NULL, ?3, ?4, ?5, 0, 0, ?6) "
        "ON CONFLICT(id) DO NOTHING",
        {id, t.title.value_or("Untitled"), old_task_status(t.status), legacy_priority(t.priority),
         t.due_date, page_for_node(conn, t.node_id)});
    if (!r) return r.error();
  }
  return swap_in(conn, "tasks", temporary);
}

struct OldEvent {
  std::optional<std::string> id, node_id, title, start_time, end_time;
  std::optional<int64_t> is_all_day;
};

DbStatus rebuild_events(const Connection& conn, IdMaker& ids) {
  auto old = query_list_strict(
      conn,
      select_old(conn, "events", {"id", "node_id", "title", "start_time", "end_time", "is_all_day"}),
      {}, [](Row& row) {
        OldEvent e;
        e.id = row.optional_text(0);
        e.node_id = row.optional_text(1);
        e.title = row.optional_text(2);
        e.start_time = row.optional_text(3);
        e.end_time = row.optional_text(4);
        e.is_all_day = row.optional_integer(5);
        return e;
      });
  if (!old) return old.error();
  const std::string temporary = "_events_rebuild";
  if (auto s = create_rebuild_table(conn, temporary, create_events_table_sql(temporary)); !s)
    return s;
  for (const OldEvent& e : *old) {
    const std::string id =
        e.id ? *e.id : ids.make("event_", "SELECT 1 FROM _events_rebuild WHERE id = ?1");
    const std::string start = e.start_time.value_or(e.end_time.value_or(""));
    const std::string end = e.end_time.value_or(start);
    const std::string date = start.substr(0, start.find('T'));
    auto r = conn.execute(
        "INSERT INTO _events_rebuild (id, title, date, start_time, end_time, is_all_day, "
        "recurring, notifications, page_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, ?7) "
        "ON CONFLICT(id) DO NOTHING",
        {id, e.title.value_or("Untitled"), date, start, end, e.is_all_day.value_or(0) != 0 ? 1 : 0,
         page_for_node(conn, e.node_id)});
    if (!r) return r.error();
  }
  return swap_in(conn, "events", temporary);
}

// Foreign keys off for the length of the migration; the setting is a no-op inside a
// transaction, so it is changed before the transaction begins and after it has ended.
class ForeignKeysOff {
 public:
  explicit ForeignKeysOff(const Connection& conn) : conn_(conn) {
    auto on = query_row(conn, "PRAGMA foreign_keys", {}, [](Row& row) { return row.flag(0); });
    was_on_ = on && *on;
    (void)conn.execute_batch("PRAGMA foreign_keys = OFF");
  }
  ~ForeignKeysOff() {
    if (was_on_) (void)conn_.execute_batch("PRAGMA foreign_keys = ON");
  }
  ForeignKeysOff(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

 private:
  const Connection& conn_;
  bool was_on_ = false;
};

}  // namespace

DbStatus migrate_legacy_tables(const Connection& conn) {
  const bool old_notes = table_exists(conn, "notes");
  const bool old_tasks = has_column(conn, "tasks", "node_id");
  const bool old_events = has_column(conn, "events", "node_id");
  if (!old_notes && !old_tasks && !old_events) return {};

  ForeignKeysOff foreign_keys_off(conn);
  auto tx = Transaction::begin(conn, TransactionMode::immediate);
  if (!tx) return step_error("the older schema", tx.error());
  IdMaker ids(conn);

  // Board tasks wait until an old `tasks` table has been rebuilt: written into the old table
  // they would be read back by its rebuild as old tasks and lose their status.
  std::vector<BoardTask> board_tasks;
  if (old_notes) {
    if (auto s = migrate_notes(conn, board_tasks); !s) return step_error("notes", s.error());
  }
  if (old_tasks) {
    if (auto s = rebuild_tasks(conn, ids); !s) return step_error("tasks", s.error());
  }
  if (old_notes) {
    if (auto s = insert_board_tasks(conn, ids, board_tasks); !s)
      return step_error("boards", s.error());
    if (auto s = drop_note_tables(conn); !s) return step_error("notes", s.error());
  }
  if (old_events) {
    if (auto s = rebuild_events(conn, ids); !s) return step_error("events", s.error());
  }
  if (auto s = clear_dangling_references(conn); !s) return step_error("references", s.error());
  if (auto s = tx->commit(); !s) return step_error("the older schema", s.error());
  return {};
}

}  // namespace kestry::db
