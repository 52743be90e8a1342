#include "workspace/pages/page_commands.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "db/local_op_log.h"
#include "db/page_delete_rows.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;

// Removes the entry, a folder with all it holds; an error text naming what is left.
std::optional<std::string> remove_entry(const fs::path& path) {
  const std::error_code ec = remove_file_or_folder(path);
  if (!ec) return std::nullopt;
  return path.string() + " (" + describe_os_error(ec) + ")";
}

}  // namespace

Status delete_page(platform::Shell& shell, const std::string& relative_path) {
  auto root = page_workspace(shell);
  if (!root) return root.error();

  db::WorkspaceWriteLock lock;
  auto checked = checked_page_id(*root, relative_path);
  if (!checked) return checked.error();
  const std::string& id = *checked;
  // An id holding NUL names rows only: no path is built from it.
  std::vector<fs::path> entries;
  if (!has_no_file_path(id)) {
    for (const std::string& entry : {id, id + ".md", id + ".md.md"}) {
      auto path = resolve_vault_path(*root, entry);
      if (!path) return path.error();
      entries.push_back(std::move(*path));
    }
  }

  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());

  // The rows of the whole subtree go in one commit, and the files only once it is made:
  // removed files cannot be put back, so a failed commit is answered with every file in place.
  {
    auto tx = db::Transaction::begin(*conn);
    if (!tx) return fail(tx.message());
    if (auto removed = db::delete_page_subtree_rows(*conn, id); !removed)
      return fail(removed.message());
    auto recorded = db::record_local_op_held(*root, *conn, db::DeleteNoteOrFolderOp{id});
    if (!recorded) return fail(recorded.message());
    if (auto committed = tx->commit(); !committed) return fail(committed.message());
    recorded->keep();
  }
  db::mark_vault_dirty();

  std::string left;
  for (const fs::path& entry : entries) {
    if (auto failed = remove_entry(entry)) left += (left.empty() ? "" : ", ") + *failed;
  }
  if (!left.empty()) return fail("The page was deleted, but these files are left: " + left);
  return {};
}

}  // namespace kestry::workspace::pages
