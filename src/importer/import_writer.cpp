/*
 * Carries a parsed source into the workspace: database rows for pages and images, asset copies
 * and, where mirroring is on, Markdown mirror files. Attachments are stored first, because the
 * link table they fill is what each document's text is rewritten with. Documents then go in by
 * chunks, one transaction each, and their mirror files are put in place only after the commit. A
 * document that cannot be written usually costs just a warning, while a cancel or a failed
 * transaction ends the import and leaves earlier chunks committed.
 */
#include "importer/import_writer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/base64.h"
#include "common/time.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "db/import_rows.h"
#include "db/page_fts.h"
#include "db/page_id.h"
#include "db/page_tags.h"
#include "db/page_writes.h"
#include "db/schema.h"
#include "db/statement_cache.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/vault_setup.h"
#include "db/workspace_db.h"
#include "db/write_lock.h"
#include "format/cover_front_matter.h"
#include "format/normalize_markdown.h"
#include "importer/asset_names.h"
#include "importer/attachment_links.h"
#include "importer/import_cancel.h"
#include "importer/page_ids.h"
#include "importer/path_parts.h"
#include "importer/prepare_attachment.h"
#include "workspace/blob_store.h"
#include "workspace/markdown_mirror.h"
#include "workspace/mirroring_mode.h"
#include "workspace/path_guard.h"
#include "workspace/remembered_tree_reads.h"
#include "workspace/storage_optimization.h"

namespace kestry::importer {
namespace fs = std::filesystem;
namespace {

bool cancel_requested() { return import_cancel_requested().load(); }

// The count is multiplied modulo 2^32 and written in hex without leading zeros: 1 gives "45d9f3b",
// 2 gives "8bb3e76". The multiplier is odd, so different 32-bit counts never give the same
// product, which keeps ids apart within one import, where the stamp is shared. The do-while makes
// a product of 0 come out as "0".
std::string image_id(int64_t stamp, uint64_t seen) {
  static constexpr char kDigits[] = "0123456789abcdef";
  uint32_t product = static_cast<uint32_t>(seen * 0x45D9F3BULL);
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[product & 0xF]);
    product >>= 4;
  } while (product != 0);
  return "img_" + std::to_string(stamp) + "_" + hex;
}

// A value of another type counts as missing, so a numeric "coverWidth" falls back to the caller's
// default.
std::optional<std::string> metadata_text(const ImportedDocument& doc, const std::string& key) {
  auto it = doc.metadata.find(key);
  if (it == doc.metadata.end() || !it->second.is_string()) return std::nullopt;
  return it->second.get<std::string>();
}

struct ImportRun {
  std::string workspace;
  bool plain_files = false;  // no vault: asset copies are written
  bool mirroring = false;
  AttachmentLinks links;
  uint64_t attachments_seen = 0;
  uint64_t total = 0;
  uint64_t written = 0;
  std::vector<std::string> warnings;
  // The workspace's files as the page-id checks found them; the import changes them only by
  // the plain mirror files and folders it makes, except where a first mirror write into a
  // folder sweeps away what dead processes left there.
  workspace::RememberedTreeReads tree;
  std::unordered_set<std::string> mirrored_folders;
};

void store_attachments(ImportRun& run, const db::Connection& conn,
                       std::vector<ImportedDocument>& documents) {
  const fs::path assets = fs::path(run.workspace) / ".kestry" / "assets";
  AssetNames names(run.plain_files ? std::optional<fs::path>(assets) : std::nullopt);
  const int64_t stamp = std::max<int64_t>(unix_millis_now(), 0);
  for (ImportedDocument& doc : documents) {
    for (ImportedAttachment& attachment : doc.attachments) {
      // Counted before the name check, so the result's attachment total includes those skipped
      // below.
      ++run.attachments_seen;
      const std::string file_name = sanitize_utf8(last_component(attachment.name));
      if (file_name.empty() || file_name == "." || file_name == "..") continue;
      PreparedAttachment prepared = prepare_attachment(file_name, std::move(attachment.data));
      const std::string stored = names.claim(prepared.file_name, prepared.data);
      // The copy is best effort: a failed write is ignored, and an image still gets its row and
      // link below.
      if (run.plain_files && !names.already_there(stored))
        (void)replace_file(assets / stored, prepared.data, Flush::nothing);
      if (!prepared.mime_type.starts_with("image/")) continue;

      std::string address =
          "data:" + prepared.mime_type + ";base64," + encode_base64(prepared.data);
      auto blob = workspace::store_content_blob(run.workspace, address);
      // When the blob cannot be stored, the whole data URL becomes the reference, so the picture
      // is kept inside the row itself.
      std::string reference = blob ? std::move(*blob) : std::move(address);
      {
        // Held for the insert alone, so that preparing, encoding and storing a large picture does
        // not keep other writers waiting.
        db::WorkspaceWriteLock lock;
        (void)db::insert_imported_image(
            conn, {image_id(stamp, run.attachments_seen), run.workspace, stored,
                   prepared.mime_type, reference, static_cast<int64_t>(prepared.data.size())});
      }
      run.links.add(attachment.name, file_name, stored, std::move(reference));
      attachment.data = std::string();
    }
  }
}

// One document inside the chunk's transaction; false ends the import with `failure`.
bool write_document(ImportRun& run, db::StatementCache& cache, const ImportedDocument& doc,
                    const std::optional<std::string>& subfolder,
                    std::vector<workspace::PendingMirror>& mirrors, const ProgressSink& progress,
                    Error& failure) {
  auto base = imported_page_base(doc.relative_path, subfolder);
  if (!base) {
    run.warnings.push_back(base.message());
    return true;
  }
  const db::Connection& conn = cache.conn();
  auto unique = unique_page_id(cache, run.workspace, *base, run.tree);
  if (!unique) {
    run.warnings.push_back("Failed to write note '" + *base + "': " + unique.message());
    return true;
  }
  const std::string& id = *unique;
  // What no page command could open again is not made: a drive or root component, a name the
  // file system cannot hold.
  auto checked = workspace::checked_page_id(run.workspace, id, run.tree);
  const Status usable = checked ? workspace::check_new_page_name(id) : Status(checked.error());
  if (!usable) {
    run.warnings.push_back("Failed to write note '" + id + "': " + usable.message());
    return true;
  }

  const std::string content =
      run.links.rewrite(format::normalize_markdown(doc.content), doc.relative_path);
  const std::optional<std::string> cover_image = metadata_text(doc, "coverImage");
  const std::string cover_width = metadata_text(doc, "coverWidth").value_or("restricted");
  db::ImportedPageRow row{id,
                          is_blank(doc.title) ? db::page_title_of(id) : doc.title,
                          content,
                          db::page_parent_of(id),
                          cover_image,
                          cover_width};
  if (auto upserted = db::upsert_imported_page(cache, row); !upserted) {
    run.warnings.push_back("Failed to write note '" + id + "': " + upserted.message());
    // SQLite rolls the whole transaction back by itself on some errors, such as a full disk. Going
    // on after that would lose the chunk's earlier pages and write the later ones outside any
    // transaction, so the import ends here; if the transaction is still open, only this document
    // is given up.
    if (auto open = db::transaction_still_open(conn); !open) {
      failure = fail("Failed to commit import batch: " + open.message());
      return false;
    }
    return true;
  }
  db::sync_page_tags(conn, id, content);
  db::refresh_page_fts(conn, id, content);
  if (run.mirroring) {
    // Only prepares the file; `write_chunk` puts it in place after the commit. The cover goes back
    // in as front matter, because the document's content came without it.
    auto mirror = workspace::PendingMirror::write(
        run.workspace, id, format::build_cover_front_matter(content, cover_image, cover_width));
    if (run.mirrored_folders.insert(db::page_parent_of(id).value_or("")).second)
      run.tree.forget();
    if (mirror) {
      (void)db::touch_page_row(conn, id);
      mirrors.push_back(std::move(*mirror));
    }
  }
  ++run.written;
  progress(progress_at(run.written, run.total, id));
  return true;
}

Status write_chunk(ImportRun& run, const db::Connection& conn,
                   const std::vector<ImportedDocument>& documents, std::size_t from,
                   std::size_t to, const std::optional<std::string>& subfolder,
                   const ProgressSink& progress) {
  // Locals are destroyed in reverse order: on an early return the transaction rolls back while the
  // write lock is still held, then the lock is released, and the unplaced mirrors go last.
  // Reordering these declarations would change that.
  std::vector<workspace::PendingMirror> mirrors;
  db::WorkspaceWriteLock lock;
  db::StatementCache cache(conn);
  auto tx = db::Transaction::begin(conn);
  if (!tx) return fail("Failed to start SQLite transaction: " + tx.message());
  for (std::size_t i = from; i < to; ++i) {
    // Dropping the transaction rolls the chunk back, and the unplaced mirrors go with it.
    if (cancel_requested()) return fail(kImportCancelledMessage);
    Error failure;
    if (!write_document(run, cache, documents[i], subfolder, mirrors, progress, failure))
      return failure;
  }
  // The commit comes before the mirrors are placed, so that no file appears for a page whose row
  // was rolled back.
  if (auto committed = tx->commit(); !committed)
    return fail("Failed to commit import batch: " + committed.message());
  for (workspace::PendingMirror& mirror : mirrors) (void)mirror.put_in_place();
  return {};
}

void prepare_folders(const std::string& workspace, bool plain_files) {
  std::error_code ignored;
  if (plain_files) fs::create_directories(fs::path(workspace) / ".kestry" / "assets", ignored);
  // An empty "assets" folder at the top is what an older version left behind.
  const fs::path old_assets = fs::path(workspace) / "assets";
  // The status is taken without following links, so a symbolic link named "assets" is left alone,
  // as is a folder with anything in it.
  if (fs::is_directory(fs::symlink_status(old_assets, ignored)) &&
      fs::is_empty(old_assets, ignored))
    fs::remove(old_assets, ignored);
}

}  // namespace

Result<ImportResult> write_import_bundle(const ImportSource& importer,
                                         const std::string& source_path,
                                         const std::optional<std::string>& target_subfolder,
                                         const ProgressSink& progress) {
  // Clears a cancel left from an earlier import. It has to come before the parse, or it would wipe
  // out a request made while the source is being read.
  import_cancel_requested().store(false);
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path) return fail("No active Kestry workspace folder configured");
  ImportRun run;
  run.workspace = *config->workspace_path;
  std::error_code ec;
  if (!fs::exists(fs::status(run.workspace, ec)) || ec)
    return fail("Configured workspace path does not exist on disk: " + run.workspace);

  auto parsed = importer.parse(source_path, [&](ImportProgress report) {
    progress(std::move(report));
  });
  if (!parsed) return parsed.error();
  // Readers do not look at the flag, so a cancel during the parse takes effect here, before the
  // writer has changed anything in the workspace.
  if (cancel_requested()) return fail(kImportCancelledMessage);
  std::vector<ImportedDocument>& documents = parsed->documents;
  run.warnings = std::move(parsed->notices);
  run.total = documents.size();

  auto conn = db::open_workspace_db(run.workspace);
  if (!conn) return fail("Failed to open database: " + conn.message());
  if (auto schema = db::ensure_workspace_schema(*conn); !schema)
    return fail("Failed to ensure database schema: " + schema.message());

  // Where a vault may be set up this is false, which switches off both the asset copies and the
  // mirror files.
  run.plain_files = !db::may_vault_be_set_up(run.workspace);
  prepare_folders(run.workspace, run.plain_files);
  run.mirroring =
      run.plain_files && workspace::get_markdown_mirroring_mode(run.workspace) != "none";

  store_attachments(run, *conn, documents);

  // With a chunk size of 100, say, 250 documents go in as 0 to 99, 100 to 199 and 200 to 249. An
  // empty source skips the loop and still finishes as a success.
  for (std::size_t from = 0; from < documents.size(); from += kImportChunkSize) {
    wait_at_import_pause(from, kImportChunkSize);
    if (cancel_requested()) return fail(kImportCancelledInWriteMessage);
    const std::size_t to = std::min(documents.size(), from + kImportChunkSize);
    if (auto chunk = write_chunk(run, *conn, documents, from, to, target_subfolder, progress);
        !chunk)
      return chunk.error();
  }

  db::mark_vault_dirty();
  // The import only added pages: their free pages go back to the file system, and the file is
  // rebuilt only where that leaves space behind (pictures moved out of the rows).
  (void)workspace::migrate_inline_images_and_reclaim(run.workspace, *conn);
  // Takes the total as the index too, so the last report is 100 percent even when skipped
  // documents kept the written count lower.
  progress(progress_at(run.total, run.total, "Import completed"));

  ImportResult result;
  // Counts every parsed document, including those that only produced a warning.
  result.total_documents = run.total;
  result.total_attachments = run.attachments_seen;
  result.warnings = std::move(run.warnings);
  return result;
}

}  // namespace kestry::importer
