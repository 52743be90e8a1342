#include "db/md_page_ids.h"

#include <iostream>
#include <string>
#include <vector>

#include "db/page_id.h"
#include "db/query.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// The columns that hold page ids, each with a partial index of the rows whose value ends in
// ".md" (none, once the ids are clean), so that a pass with nothing to do reads no table. The
// condition is the same as GLOB '*.md', in a form the planner answers from those indexes.
struct EndingColumn {
  const char* index;
  const char* table;
  const char* column;
};

constexpr EndingColumn kEndingColumns[] = {
    {"idx_pages_md_id", "pages", "id"},
    {"idx_pages_md_parent_id", "pages", "parent_id"},
    {"idx_tasks_md_page_id", "tasks", "page_id"},
    {"idx_events_md_page_id", "events", "page_id"},
    {"idx_item_pages_md_page_id", "item_pages", "page_id"},
    {"idx_item_tags_md_item_id", "item_tags", "item_id"},
    {"idx_note_shadows_md_path", "_note_shadows", "relative_path"},
    {"idx_sync_renames_md_old_path", "_sync_renames", "old_path"},
    {"idx_sync_renames_md_new_path", "_sync_renames", "new_path"},
    {"idx_sync_hlc_state_md_entity_id", "_sync_hlc_state", "entity_id"},
};

std::string ends_in_md(const char* column) {
  return "substr(" + std::string(column) + ", -3) = '.md'";
}

// Every id ending in ".md" that a page has or a reference holds, shortest first, so that "b.md"
// is handled before "b.md.md".
constexpr const char* kCandidates =
    "SELECT id FROM pages WHERE substr(id, -3) = '.md'"
    " UNION SELECT parent_id FROM pages WHERE substr(parent_id, -3) = '.md'"
    " UNION SELECT page_id FROM tasks WHERE substr(page_id, -3) = '.md'"
    " UNION SELECT page_id FROM events WHERE substr(page_id, -3) = '.md'"
    " UNION SELECT page_id FROM item_pages WHERE substr(page_id, -3) = '.md'"
    " UNION SELECT item_id FROM item_tags WHERE item_type = 'page' AND substr(item_id, -3) = '.md'"
    " UNION SELECT relative_path FROM _note_shadows WHERE substr(relative_path, -3) = '.md'"
    " UNION SELECT old_path FROM _sync_renames WHERE substr(old_path, -3) = '.md'"
    " UNION SELECT new_path FROM _sync_renames WHERE substr(new_path, -3) = '.md'"
    " UNION SELECT entity_id FROM _sync_hlc_state"
    "   WHERE entity_type IN ('note', 'folder') AND substr(entity_id, -3) = '.md'"
    " ORDER BY 1";

// Moves every reference from ?2 to ?1. Keyed tables take OR IGNORE and then lose the rows that
// would have doubled an existing one.
constexpr const char* kRewriteReferences[] = {
    "UPDATE pages SET parent_id = ?1 WHERE parent_id = ?2",
    "UPDATE tasks SET page_id = ?1 WHERE page_id = ?2",
    "UPDATE events SET page_id = ?1 WHERE page_id = ?2",
    "UPDATE OR IGNORE item_pages SET page_id = ?1 WHERE page_id = ?2",
    "DELETE FROM item_pages WHERE page_id = ?2",
    "UPDATE OR IGNORE item_tags SET item_id = ?1 WHERE item_type = 'page' AND item_id = ?2",
    "DELETE FROM item_tags WHERE item_type = 'page' AND item_id = ?2",
    "UPDATE OR IGNORE _note_shadows SET relative_path = ?1 WHERE relative_path = ?2",
    "DELETE FROM _note_shadows WHERE relative_path = ?2",
    "UPDATE OR IGNORE _sync_renames SET old_path = ?1 WHERE old_path = ?2",
    "DELETE FROM _sync_renames WHERE old_path = ?2",
    "UPDATE _sync_renames SET new_path = ?1 WHERE new_path = ?2",
    "UPDATE OR IGNORE _sync_hlc_state SET entity_id = ?1"
    " WHERE entity_type IN ('note', 'folder') AND entity_id = ?2",
    "DELETE FROM _sync_hlc_state WHERE entity_type IN ('note', 'folder') AND entity_id = ?2",
};

constexpr const char* kRenameIndexRow =
    "UPDATE pages_fts SET id = ?1 WHERE rowid IN (SELECT id FROM pages_fts_content WHERE c0 = ?2)";
constexpr const char* kDeleteIndexRow =
    "DELETE FROM pages_fts WHERE rowid IN (SELECT id FROM pages_fts_content WHERE c0 = ?1)";

bool page_exists(const Connection& conn, const std::string& id) {
  return query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?1", {id}).ok();
}

DbStatus normalize(const Connection& conn, const std::vector<std::string>& candidates) {
  for (const std::string& old_id : candidates) {
    const std::string id = strip_md_suffixes(old_id);
    if (id.empty()) continue;
    const bool is_page = page_exists(conn, old_id);
    const bool twin_exists = page_exists(conn, id);
    if (!is_page && !twin_exists) continue;  // nothing to point the references at
    if (is_page && !twin_exists) {
      if (auto r = conn.execute("UPDATE pages SET id = ?1 WHERE id = ?2", {id, old_id}); !r)
        return r.error();
      // The index is derived data: a failure there waits for the page's next refresh. Its rows
      // are found through the index on its content table's id column.
      if (auto s = execute_best_effort(conn, kRenameIndexRow, {id, old_id}); !s) return s;
    }
    for (const char* sql : kRewriteReferences) {
      if (auto r = conn.execute(sql, {id, old_id}); !r) return r.error();
    }
    if (is_page && twin_exists) {
      if (auto r = conn.execute("DELETE FROM pages WHERE id = ?1", {old_id}); !r) return r.error();
      if (auto s = execute_best_effort(conn, kDeleteIndexRow, {old_id}); !s) return s;
      std::clog << "[Kestry Database] Page " << old_id << " dropped in favour of " << id << '\n';
    }
  }
  // Renames that name no page any more lose one ending, as older versions wrote them.
  for (const char* sql :
       {"UPDATE OR IGNORE _sync_renames SET old_path = SUBSTR(old_path, 1, LENGTH(old_path) - 3)"
        " WHERE substr(old_path, -3) = '.md'",
        "UPDATE OR IGNORE _sync_renames SET new_path = SUBSTR(new_path, 1, LENGTH(new_path) - 3)"
        " WHERE substr(new_path, -3) = '.md'"}) {
    if (auto r = conn.execute(sql); !r) return r.error();
  }
  return {};
}

}  // namespace

void create_md_id_indexes(const Connection& conn) {
  for (const EndingColumn& c : kEndingColumns) {
    const std::string ending = ends_in_md(c.column);
    (void)conn.execute_batch("CREATE INDEX IF NOT EXISTS " + std::string(c.index) + " ON " +
                             c.table + "(substr(" + c.column + ", -3)) WHERE " + ending);
  }
}

void normalize_md_page_ids(const Connection& conn) {
  const std::vector<std::string> candidates = query_text_list(conn, kCandidates, {});
  if (candidates.empty()) return;
  auto tx = Transaction::begin(conn, TransactionMode::immediate);
  if (!tx) return;
  // Page ids and the references to them change one statement after the other; the foreign
  // keys are checked once, at the commit.
  (void)conn.execute_batch("PRAGMA defer_foreign_keys = ON");
  DbStatus done = normalize(conn, candidates);
  if (done) done = tx->commit();
  if (!done) {
    std::clog << "[Kestry Database] Page ids ending in .md left unchanged: " << done.message()
              << '\n';
  }
}

}  // namespace kestry::db
