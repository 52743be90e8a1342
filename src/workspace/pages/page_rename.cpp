#include "workspace/pages/page_commands.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "common/path_presence.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_rename_rows.h"
#include "db/page_rows.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;

// Both paths name one existing file or folder (a change of letter case on a file system that
// ignores case).
bool same_existing_entry(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return entry_exists(a) && entry_exists(b) && fs::equivalent(a, b, ec) && !ec;
}

void move_entry(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::rename(from, to, ec);
}

}  // namespace

Status rename_page(platform::Shell& shell, const std::string& old_relative_path,
                   const std::string& new_relative_path) {
  auto root = page_workspace(shell);
  if (!root) return root.error();

  std::lock_guard lock(db::workspace_write_lock());
  const std::string from = db::strip_md_suffixes(old_relative_path);
  const std::string to = db::strip_md_suffixes(new_relative_path);
  if (db::is_data_folder_page_id(from) || db::is_data_folder_page_id(to))
    return fail(db::kDataFolderPageMessage);
  if (db::names_workspace_root(from) || db::names_workspace_root(to))
    return fail(kRootPageMessage);
  if (to.starts_with(from + "/")) return fail(kMoveIntoItselfMessage);

  fs::path paths[5];
  const std::string relative[5] = {from, to, from + ".md", to + ".md", from + ".md.md"};
  for (int i = 0; i < 5; ++i) {
    auto guarded = resolve_vault_path(*root, relative[i]);
    if (!guarded) return guarded.error();
    paths[i] = std::move(*guarded);
  }
  const auto& [old_folder, new_folder, old_file, new_file, stray_file] = paths;

  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  if (from == to) return {};

  if (!same_existing_entry(old_file, new_file) && !same_existing_entry(old_folder, new_folder)) {
    if (is_existing_directory(new_folder) || entry_exists(new_file))
      return fail("An item named '" + to + "' already exists in this directory");
    if (db::page_row_exists(*conn, to))
      return fail("A page named '" + to + "' already exists in this directory");
  }

  // The rows of the whole subtree move in one commit, and the files only once it is made: a
  // rename whose transaction fails leaves the pages where they were, on disk too.
  {
    auto tx = db::Transaction::begin(*conn, db::TransactionMode::immediate);
    if (!tx) return fail(tx.message());
    if (auto moved = db::rename_page_rows(*conn, from, to); !moved) return fail(moved.message());
    auto recorded = db::record_local_op_held(*root, *conn, db::RenameNoteOrFolderOp{from, to});
    if (!recorded) return fail(recorded.message());
    if (auto committed = tx->commit(); !committed) return fail(committed.message());
    recorded->keep();
  }

  if (is_existing_directory(old_folder)) move_entry(old_folder, new_folder);
  if (entry_exists(old_file)) move_entry(old_file, new_file);
  std::error_code ignored;
  if (entry_exists(stray_file)) fs::remove(stray_file, ignored);

  db::mark_vault_dirty();
  return {};
}

}  // namespace kestry::workspace::pages
