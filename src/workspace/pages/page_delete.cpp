#include "workspace/pages/page_commands.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "common/path_presence.h"
#include "db/local_op_log.h"
#include "db/page_delete_rows.h"
#include "db/page_id.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;

void remove_entry(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return;
  if (fs::is_directory(status)) {
    fs::remove_all(path, ec);
  } else {
    fs::remove(path, ec);
  }
}

}  // namespace

Status delete_page(platform::Shell& shell, const std::string& relative_path) {
  auto root = page_workspace(shell);
  if (!root) return root.error();

  std::lock_guard lock(db::workspace_write_lock());
  const std::string id = db::strip_md_suffixes(relative_path);
  if (db::is_data_folder_page_id(id)) return fail(db::kDataFolderPageMessage);
  if (db::names_workspace_root(id)) return fail(kRootPageMessage);
  auto folder = resolve_vault_path(*root, id);
  if (!folder) return folder.error();
  auto page_file = resolve_vault_path(*root, id + ".md");
  if (!page_file) return page_file.error();
  auto stray_file = resolve_vault_path(*root, id + ".md.md");
  if (!stray_file) return stray_file.error();

  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());

  // The rows of the whole subtree go in one commit, and the files only once it is made: a
  // delete whose transaction fails leaves the pages as they were, on disk too.
  {
    auto tx = db::Transaction::begin(*conn, db::TransactionMode::immediate);
    if (!tx) return fail(tx.message());
    if (auto removed = db::delete_page_subtree_rows(*conn, id); !removed)
      return fail(removed.message());
    auto recorded = db::record_local_op_held(*root, *conn, db::DeleteNoteOrFolderOp{id});
    if (!recorded) return fail(recorded.message());
    if (auto committed = tx->commit(); !committed) return fail(committed.message());
    recorded->keep();
  }

  remove_entry(*folder);
  std::error_code ignored;
  if (entry_exists(*page_file)) fs::remove(*page_file, ignored);
  if (entry_exists(*stray_file)) fs::remove(*stray_file, ignored);

  db::mark_vault_dirty();
  return {};
}

}  // namespace kestry::workspace::pages
