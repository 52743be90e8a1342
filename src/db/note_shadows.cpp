#include "db/note_shadows.h"

#include "common/sha256.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/work_record.h"

namespace kestry::db {
namespace {

// Rows repeat when a page changes more than once between passes; the seeding reads each page
// once all the same, and a table without a key never makes the writer's statement conflict.
constexpr const char* kCreateRecord =
    "CREATE TABLE IF NOT EXISTS _unseeded_pages (relative_path TEXT)";

constexpr const char* kRecordTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS _unseeded_page_insert AFTER INSERT ON pages\n"
    "BEGIN INSERT INTO _unseeded_pages (relative_path) VALUES (NEW.id); END",
    "CREATE TRIGGER IF NOT EXISTS _unseeded_page_update AFTER UPDATE OF id, content ON pages\n"
    "BEGIN INSERT INTO _unseeded_pages (relative_path) VALUES (NEW.id); END",
    "CREATE TRIGGER IF NOT EXISTS _unseeded_shadow_delete AFTER DELETE ON _note_shadows\n"
    "BEGIN INSERT INTO _unseeded_pages (relative_path) VALUES (OLD.relative_path); END",
    "CREATE TRIGGER IF NOT EXISTS _unseeded_shadow_update\n"
    "AFTER UPDATE OF relative_path, base_hash ON _note_shadows\n"
    "BEGIN INSERT INTO _unseeded_pages (relative_path) VALUES (OLD.relative_path); END",
};

constexpr const char* kRecordObjectCount =
    "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('_unseeded_pages', "
    "'_unseeded_page_insert', '_unseeded_page_update', '_unseeded_shadow_delete', "
    "'_unseeded_shadow_update')";

constexpr const char* kRecordedPages =
    "SELECT id, content FROM pages WHERE id IN (SELECT relative_path FROM _unseeded_pages)";
constexpr const char* kEveryPage = "SELECT id, content FROM pages";

}  // namespace

bool ensure_unseeded_page_record(const Connection& conn) {
  return ensure_work_record(conn, {kCreateRecord, kRecordTriggers, kRecordObjectCount});
}

void seed_note_shadows(const Connection& conn, ShadowSeeding pages) {
  // A write asks for the write lock even when it changes nothing.
  if (pages == ShadowSeeding::recorded_pages &&
      !query_row_exists(conn, "SELECT 1 FROM _unseeded_pages", {}))
    return;
  auto tx = Transaction::begin(conn, TransactionMode::immediate);
  if (!tx) return;
  auto select = conn.prepare(pages == ShadowSeeding::every_page ? kEveryPage : kRecordedPages);
  auto insert = conn.prepare(
      "INSERT OR IGNORE INTO _note_shadows (relative_path, base_hash, base_content, "
      "updated_hlc) VALUES (?1, ?2, ?3, '000000000000-0000-init')");
  if (!select || !insert) return;
  // Read and written in one go: the content of every page is never held all at once.
  for (;;) {
    auto more = select->step();
    if (!more || !*more) break;
    Row row = select->row();
    auto [id, content] = map_text_pair_row(row);
    if (row.failed() || !insert->bind({id, sha256_hex(content), content})) continue;
    (void)insert->step();
  }
  select->reset();
  if (!execute_best_effort(conn, "DELETE FROM _unseeded_pages")) return;
  (void)tx->commit();
}

void seed_note_shadow(const Connection& conn, const std::string& id, const std::string& base_hash,
                      const std::string& base_content) {
  (void)conn.execute(
      "INSERT OR IGNORE INTO _note_shadows (relative_path, base_hash, base_content, updated_hlc)\n"
      "             VALUES (?1, ?2, ?3, '000000000000-0000-prev')",
      {id, base_hash, base_content});
}

}  // namespace kestry::db
