/*
 * Triggers note each touched task, event or link in `_unlinked_items`, and `link_items_to_pages`
 * turns those notes into `item_pages` rows built from the items' own `page_id`.
 * `ensure_unlinked_item_record` has to run first, since the triggers and the final delete need the
 * table it creates. Its answer is what a caller needs to choose `every_item`.
 */
#include "db/item_page_links.h"

#include "db/query.h"

#include "db/transaction.h"
#include "db/work_record.h"

namespace kestry::db {
namespace {

// Without a key, so that a trigger's row never makes the writer's statement conflict.
constexpr const char* kCreateRecord =
    "CREATE TABLE IF NOT EXISTS _unlinked_items (item_id TEXT, item_type TEXT)";

// The item triggers fire on a change of `id` or `page_id` only, so editing a title records
// nothing. The link triggers note the OLD values, because it is the former link's item that may
// now lack its row.
constexpr const char* kRecordTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS _unlinked_task_insert AFTER INSERT ON tasks\n"
    "BEGIN INSERT INTO _unlinked_items VALUES (NEW.id, 'task'); END",
    "CREATE TRIGGER IF NOT EXISTS _unlinked_task_update AFTER UPDATE OF id, page_id ON tasks\n"
    "BEGIN INSERT INTO _unlinked_items VALUES (NEW.id, 'task'); END",
    "CREATE TRIGGER IF NOT EXISTS _unlinked_event_insert AFTER INSERT ON events\n"
    "BEGIN INSERT INTO _unlinked_items VALUES (NEW.id, 'event'); END",
    "CREATE TRIGGER IF NOT EXISTS _unlinked_event_update AFTER UPDATE OF id, page_id ON events\n"
    "BEGIN INSERT INTO _unlinked_items VALUES (NEW.id, 'event'); END",
    "CREATE TRIGGER IF NOT EXISTS _unlinked_link_delete AFTER DELETE ON item_pages\n"
    "BEGIN INSERT INTO _unlinked_items VALUES (OLD.item_id, OLD.item_type); END",
    "CREATE TRIGGER IF NOT EXISTS _unlinked_link_update AFTER UPDATE ON item_pages\n"
    "BEGIN INSERT INTO _unlinked_items VALUES (OLD.item_id, OLD.item_type); END",
};

// A whole record counts 7: the table and its six triggers. A trigger added or renamed above has to
// be changed here as well.
constexpr const char* kRecordObjectCount =
    "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('_unlinked_items', "
    "'_unlinked_task_insert', '_unlinked_task_update', '_unlinked_event_insert', "
    "'_unlinked_event_update', '_unlinked_link_delete', '_unlinked_link_update')";

constexpr const char* kLinkEveryItem[] = {
    "INSERT OR IGNORE INTO item_pages (item_id, item_type, page_id) SELECT id, 'task', "
    "page_id FROM tasks WHERE page_id IS NOT NULL AND TRIM(page_id) != ''",
    "INSERT OR IGNORE INTO item_pages (item_id, item_type, page_id) SELECT id, 'event', "
    "page_id FROM events WHERE page_id IS NOT NULL AND TRIM(page_id) != ''",
};

// Reading the record through IN makes an item noted several times count once, and an item deleted
// since then matches no row and gets no link.
constexpr const char* kLinkRecordedItems[] = {
    "INSERT OR IGNORE INTO item_pages (item_id, item_type, page_id) SELECT id, 'task', "
    "page_id FROM tasks WHERE id IN (SELECT item_id FROM _unlinked_items WHERE item_type = "
    "'task') AND page_id IS NOT NULL AND TRIM(page_id) != ''",
    "INSERT OR IGNORE INTO item_pages (item_id, item_type, page_id) SELECT id, 'event', "
    "page_id FROM events WHERE id IN (SELECT item_id FROM _unlinked_items WHERE item_type = "
    "'event') AND page_id IS NOT NULL AND TRIM(page_id) != ''",
};

}  // namespace

bool ensure_unlinked_item_record(const Connection& conn) {
  return ensure_work_record(conn, {kCreateRecord, kRecordTriggers, kRecordObjectCount});
}

void link_items_to_pages(const Connection& conn, bool every_item) {
  // A write asks for the write lock even when it changes nothing.
  if (!every_item && !query_row_exists(conn, "SELECT 1 FROM _unlinked_items", {})) return;
  // Inside the legacy migration's transaction this nests; on its own it is one.
  auto unit = Savepoint::begin(conn);
  if (!unit) return;
  // Both arrays must keep the same length: with different bounds the conditional would yield a
  // plain pointer, which a range-for cannot walk.
  for (const char* sql : every_item ? kLinkEveryItem : kLinkRecordedItems) {
    if (!execute_best_effort(conn, sql)) return;
  }
  // Emptied only after the inserts, which select their items from this table. Sharing their
  // savepoint ties the removal of the notes to the links made from them.
  if (!conn.execute_batch("DELETE FROM _unlinked_items")) return;
  (void)unit->release();
}

}  // namespace kestry::db
