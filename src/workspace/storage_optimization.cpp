#include "workspace/storage_optimization.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "db/page_fts.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/blob_store.h"

namespace kestry::workspace {
namespace {

uint64_t file_size_or_zero(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

}  // namespace

Json to_json(const StorageOptimizationReport& r) {
  Json out = Json::object();
  out["migratedNotesCount"] = r.migrated_notes_count;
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

  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  const std::filesystem::path blob_root = workspace.value_or("");

  const auto pages = db::query_list_skipping(
      *conn, "SELECT id, content FROM pages WHERE content LIKE '%data:image/%'", {},
      db::map_text_pair_row);
  for (const auto& [id, content] : pages) {
    const std::string moved = externalize_inline_images(blob_root, content);
    if (moved == content) continue;
    (void)conn->execute("UPDATE pages SET content = ? WHERE id = ?", {moved, id});
    db::refresh_page_fts(*conn, id, moved);
    ++report.migrated_notes_count;
  }

  const auto images =
      db::query_list_skipping(*conn, "SELECT id, data FROM images WHERE data LIKE 'data:image/%'",
                              {}, db::map_text_pair_row);
  for (const auto& [id, data] : images) {
    auto stored = store_content_blob(blob_root, data);
    if (stored) (void)conn->execute("UPDATE images SET data = ? WHERE id = ?", {*stored, id});
  }

  (void)conn->execute_batch("PRAGMA incremental_vacuum;");
  (void)conn->execute_batch("VACUUM;");
  // VACUUM goes through the write-ahead log; the file shrinks once the log is folded in.
  (void)conn->execute_batch("PRAGMA wal_checkpoint(TRUNCATE);");
  report.final_size_bytes = file_size_or_zero(file);
  report.saved_bytes = report.initial_size_bytes > report.final_size_bytes
                           ? report.initial_size_bytes - report.final_size_bytes
                           : 0;
  return report;
}

}  // namespace kestry::workspace
