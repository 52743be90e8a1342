/*
 * Makes a page or a folder under an id that is still free. The name is checked against the disk
 * and the rows first, then the database changes and the sync operation are made in one
 * transaction. After the commit the order matters: the recorded operation is kept, a page's mirror
 * is put in place, and the vault is marked dirty. The write lock is held from the first check to
 * the end, so no other holder of it can take the id in between.
 */
#include "workspace/pages/page_create.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "common/atomic_file.h"
#include "common/path_presence.h"
#include "common/time.h"
#include "db/local_op_log.h"
#include "db/page_fts.h"
#include "db/page_id.h"
#include "db/page_rows.h"
#include "db/page_writes.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/markdown_mirror.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"
#include "workspace/welcome_page.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;

}  // namespace

Status create_page_entry(const std::optional<std::string>& workspace,
                         const std::string& relative_path, bool is_folder) {
  db::WorkspaceWriteLock lock;
  const auto resolved = db::resolve_workspace(workspace);
  if (!resolved) return fail(kNoWorkspaceMessage);
  const std::string& root = *resolved;
  auto checked = checked_page_id(root, relative_path);
  if (!checked) return checked.error();
  const std::string id = std::move(*checked);
  if (auto named = check_new_page_name(id); !named) return named.error();

  auto target = resolve_vault_path(root, is_folder ? id : id + ".md");
  if (!target) return target.error();
  // Both forms are looked up whichever kind is being made: page "Plan" lives at Plan.md and folder
  // "Plan" at Plan, and either one takes the name for the other.
  auto page_file = resolve_vault_path(root, id + ".md");
  if (!page_file) return page_file.error();
  auto folder = resolve_vault_path(root, id);
  if (!folder) return folder.error();

  const std::string taken = "An item named '" + id + "' already exists in this directory";
  // The folder path counts only when it is a directory, so a plain file named Plan without an
  // extension does not stop a page "Plan".
  if (entry_exists(*page_file) || is_existing_directory(*folder)) return fail(taken);

  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  // The disk alone cannot tell: a page made while mirroring is off has a row but no file.
  if (db::page_row_exists(*conn, id))
    return fail("A page named '" + id + "' already exists in this directory");

  if (is_folder) {
    // Recorded before the folder is made, so that a folder that will not travel is not made.
    auto tx = db::Transaction::begin(*conn, db::TransactionMode::immediate);
    if (!tx) return fail(tx.message());
    auto recorded = db::record_local_op_held(root, *conn, db::CreateFolderOp{id});
    if (!recorded) return fail(recorded.message());
    std::error_code ec;
    fs::create_directories(*folder, ec);
    // Returning here leaves the transaction uncommitted and the operation not kept, so no folder
    // is announced that could not be made.
    if (ec) return fail(describe_os_error(ec));
    if (auto committed = tx->commit(); !committed) return fail(committed.message());
    recorded->keep();
    db::mark_vault_dirty();
    return {};
  }

  std::error_code ignored;
  // Runs with mirroring off as well, so page "Projects/Plan" puts the folder Projects on disk. A
  // failure is passed over because the row does not depend on the directory.
  fs::create_directories(page_file->parent_path(), ignored);
  const bool welcome = db::page_title_of(id) == kWelcomeTitle;
  // The same page in two forms: HTML for the row, the index and the operation, Markdown for the
  // mirror file. For other titles both are empty.
  const std::string content(welcome ? welcome_page_html() : "");
  const std::string_view mirror_text = welcome ? welcome_page_markdown() : "";
  int64_t changed_at = unix_millis_now();
  // A clock set before 1970 gives a negative time, which is raised to 0. When a mirror is written,
  // its file time replaces this value below.
  if (changed_at < 0) changed_at = 0;

  // The row, its index row and the mirror's time stamp in one commit; the mirror is put in
  // place after it.
  auto tx = db::Transaction::begin(*conn);
  if (!tx) return fail(tx.message());
  // Must come before the insert, which needs the id to be free, and inside the transaction, so
  // that a later failure brings the cleared records back.
  db::clear_page_id_for_new_page(*conn, id);
  if (auto inserted = db::insert_page_row(*conn, db::NewPageRow{.id = id,
                                                                 .content = content,
                                                                 .cover_image = std::nullopt,
                                                                 .cover_width = "restricted"});
      !inserted)
    return fail(inserted.message());
  db::refresh_page_fts(*conn, id, content);

  std::optional<PendingMirror> mirror;
  if (is_mirroring_on(root)) {
    // A mirror that cannot be written does not stop the creation: the page is made without it and
    // keeps the clock's time.
    mirror = PendingMirror::write(root, id, mirror_text);
    if (mirror) {
      (void)db::touch_page_row(*conn, id);
      // The operation below carries the mirror file's own time, so the two agree on when the page
      // changed.
      changed_at = mirror->modified_ms();
    }
  }
  auto recorded = db::record_local_op_held(
      root, *conn,
      db::UpsertNoteOp{id, content, std::nullopt, std::nullopt, "restricted", changed_at});
  if (!recorded) return fail(recorded.message());
  if (auto committed = tx->commit(); !committed) return fail(committed.message());
  // Only after the commit: on each earlier return the operation stays unkept, along with the row
  // it describes.
  recorded->keep();
  // The row is already committed, so a failure here is not reported; the page then exists without
  // its new file.
  if (mirror) (void)mirror->put_in_place();
  db::mark_vault_dirty();
  return {};
}

}  // namespace kestry::workspace::pages
