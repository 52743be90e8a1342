#include "db/md_page_ids.h"

#include <iostream>
#include <string>
#include <vector>

#include "db/page_id.h"
#include "db/query.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// Every id ending in ".md" that a page has or a reference holds, shortest first, so that "b.md"
// is handled before "b.md.md".
constexpr const char* kCandidates =
    "SELECT id FROM pages WHERE id GLOB '*.md'"
    " UNION SELECT parent_id FROM pages WHERE parent_id GLOB '*.md'"
    " UNION SELECT page_id FROM tasks WHERE page_id GLOB '*.md'"
    " UNION SELECT page_id FROM events WHERE page_id GLOB '*.md'"
    " UNION SELECT page_id FROM item_pages WHERE page_id GLOB '*.md'"
    " UNION SELECT item_id FROM item_tags WHERE item_type = 'page' AND item_id GLOB '*.md'"
    " UNION SELECT relative_path FROM _note_shadows WHERE relative_path GLOB '*.md'"
    " UNION SELECT old_path FROM _sync_renames WHERE old_path GLOB '*.md'"
    " UNION SELECT new_path FROM _sync_renames WHERE new_path GLOB '*.md'"
    " UNION SELECT entity_id FROM _sync_hlc_state"
    "   WHERE entity_type IN ('note', 'folder') AND entity_id GLOB '*.md'"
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
      // The index is derived data: a failure there waits for the page's next refresh.
      if (auto s = execute_best_effort(conn, "UPDATE pages_fts SET id = ?1 WHERE id = ?2",
                                       {id, old_id});
          !s)
        return s;
    }
    for (const char* sql : kRewriteReferences) {
      if (auto r = conn.execute(sql, {id, old_id}); !r) return r.error();
    }
    if (is_page && twin_exists) {
      if (auto r = conn.execute("DELETE FROM pages WHERE id = ?1", {old_id}); !r) return r.error();
      if (auto s = execute_best_effort(conn, "DELETE FROM pages_fts WHERE id = ?1", {old_id}); !s)
        return s;
      std::clog << "[Kestry Database] Page " << old_id << " dropped in favour of " << id << '\n';
    }
  }
  // Renames that name no page any more lose one ending, as older versions wrote them.
  for (const char* sql :
       {"UPDATE OR IGNORE _sync_renames SET old_path = SUBSTR(old_path, 1, LENGTH(old_path) - 3)"
        " WHERE old_path GLOB '*.md'",
        "UPDATE OR IGNORE _sync_renames SET new_path = SUBSTR(new_path, 1, LENGTH(new_path) - 3)"
        " WHERE new_path GLOB '*.md'"}) {
    if (auto r = conn.execute(sql); !r) return r.error();
  }
  return {};
}

}  // namespace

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
