/*
 * Moves inline pictures out of the database into the blob store, then shrinks the database file
 * and reports the sizes. Both entry points follow one order: measure the file, take the write
 * lock, move pictures, compact, measure again. They differ in whose connection they use and in
 * whether compaction is unconditional or depends on what was moved.
 */
#include "workspace/storage_optimization.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "db/compaction.h"
#include "db/inline_image_rows.h"
#include "db/page_fts.h"
#include "db/page_writes.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "db/write_lock.h"
#include "workspace/blob_store.h"

namespace kestry::workspace {
namespace {

uint64_t file_size_or_zero(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// Answers whether anything moved.
bool move_inline_images(const db::Connection& conn, const std::filesystem::path& blob_root,
                        StorageOptimizationReport& report) {
  bool moved_any = false;
  for (const auto& [id, content] : db::list_pages_with_inline_images(conn)) {
    const std::string moved = externalize_inline_images(blob_root, content);
    // An unchanged text means nothing was moved out, so the page is neither written, re-indexed
    // nor counted.
    if (moved == content) continue;
    (void)db::set_page_content(conn, id, moved);
    db::refresh_page_fts(conn, id, moved);
    ++report.migrated_pages_count;
    moved_any = true;
  }

  for (const auto& [id, data] : db::list_inline_image_rows(conn)) {
    // When storing fails, the row keeps its inline data. A stored image counts as a move but not
    // as a migrated page.
    auto stored = store_content_blob(blob_root, data);
    if (stored) {
      (void)db::set_image_data(conn, id, *stored);
      moved_any = true;
    }
  }
  return moved_any;
}

void finish_sizes(const std::filesystem::path& file, StorageOptimizationReport& report) {
  report.final_size_bytes = file_size_or_zero(file);
  // The sizes are unsigned, so growth from 100 to 120 would wrap around; it gives 0, while 500 to
  // 420 gives 80.
  report.saved_bytes = report.initial_size_bytes > report.final_size_bytes
                           ? report.initial_size_bytes - report.final_size_bytes
                           : 0;
}

}  // namespace

Json to_json(const StorageOptimizationReport& r) {
  Json out = Json::object();
  out["migratedNotesCount"] = r.migrated_pages_count;
  out["vacuumed"] = r.vacuumed;
  out["initialSizeBytes"] = r.initial_size_bytes;
  out["finalSizeBytes"] = r.final_size_bytes;
  out["savedBytes"] = r.saved_bytes;
  return out;
}

Result<StorageOptimizationReport> migrate_inline_images_and_vacuum(
    const std::optional<std::string>& workspace) {
  StorageOptimizationReport report;
  const std::filesystem::path file = db::workspace_db_path(workspace);
  report.initial_size_bytes = file_size_or_zero(file);

  // Declared before the connection, so the connection is destroyed first and the lock released
  // last.
  db::WorkspaceWriteLock lock;
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  (void)move_inline_images(*conn, workspace.value_or(""), report);
  db::compact_database(*conn);
  // Has to follow the compaction, or the saving would not show in the final size.
  finish_sizes(file, report);
  return report;
}

StorageOptimizationReport migrate_inline_images_and_reclaim(
    const std::optional<std::string>& workspace, const db::Connection& conn) {
  StorageOptimizationReport report;
  const std::filesystem::path file = db::workspace_db_path(workspace);
  report.initial_size_bytes = file_size_or_zero(file);

  db::WorkspaceWriteLock lock;
  const bool moved = move_inline_images(conn, workspace.value_or(""), report);
  report.vacuumed = db::compact_database_if_needed(conn, moved);
  finish_sizes(file, report);
  return report;
}

}  // namespace kestry::workspace
