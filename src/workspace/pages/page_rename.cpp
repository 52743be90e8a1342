#include "workspace/pages/page_commands.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/path_presence.h"
#include "db/local_op_log.h"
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

std::error_code move_entry(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  return rename_replace(from, to);
}

// The file steps of a rename, undone in reverse order unless kept: a database step that fails
// after them leaves the files where the rows still say they are.
class FileMoves {
 public:
  FileMoves() = default;
  FileMoves(const FileMoves&) = delete;
  FileMoves& operator=(const FileMoves&) = delete;
  ~FileMoves() {
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) (void)rename_replace(it->second, it->first);
  }
  Status move(const fs::path& from, const fs::path& to) {
    if (auto ec = move_entry(from, to))
      return fail("Failed to move " + from.string() + " to " + to.string() + ": " +
                  describe_os_error(ec));
    moved_.emplace_back(from, to);
    return {};
  }
  void keep() { moved_.clear(); }

 private:
  std::vector<std::pair<fs::path, fs::path>> moved_;
};

}  // namespace

Status rename_page(platform::Shell& shell, const std::string& old_relative_path,
                   const std::string& new_relative_path) {
  auto root = page_workspace(shell);
  if (!root) return root.error();

  db::WorkspaceWriteLock lock;
  auto checked_from = checked_page_id(*root, old_relative_path);
  if (!checked_from) return checked_from.error();
  auto checked_to = checked_page_id(*root, new_relative_path);
  if (!checked_to) return checked_to.error();
  const std::string& from = *checked_from;
  const std::string& to = *checked_to;
  if (from == to) return {};
  if (auto named = check_new_page_name(to); !named) return named.error();
  if (to.starts_with(from + "/")) return fail(kMoveIntoItselfMessage);

  // A page whose id holds NUL has no files to move: only its rows are renamed.
  const bool has_files = !has_no_file_path(from);
  fs::path paths[5];
  const std::string relative[5] = {from, to, from + ".md", to + ".md", from + ".md.md"};
  for (int i = 0; i < 5; ++i) {
    if (!has_files && (i == 0 || i == 2 || i == 4)) continue;
    auto guarded = resolve_vault_path(*root, relative[i]);
    if (!guarded) return guarded.error();
    paths[i] = std::move(*guarded);
  }
  const auto& [old_folder, new_folder, old_file, new_file, stray_file] = paths;

  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());

  if (!has_files ||
      (!same_existing_entry(old_file, new_file) && !same_existing_entry(old_folder, new_folder))) {
    if (is_existing_directory(new_folder) || entry_exists(new_file))
      return fail("An item named '" + to + "' already exists in this directory");
    if (db::page_row_exists(*conn, to))
      return fail("A page named '" + to + "' already exists in this directory");
  }
  // Pages below the target make it a folder, though no file or row may show one. Other devices
  // refuse such a move when they apply it, whatever order the entries reach them in: a page put
  // over a folder's pages would otherwise take them with it when it is deleted or moved on, on
  // some devices and not on others.
  if (db::query_pages_below(*conn, to).ok())
    return fail("A folder named '" + to + "' already exists in this directory");

  // The write lock first, then the files, then the commit: a file step that fails undoes the
  // transaction, and a commit that fails puts the files back, so rows and files move together.
  auto tx = db::Transaction::begin(*conn);
  if (!tx) return fail(tx.message());
  if (auto moved = db::rename_page_rows(*conn, from, to); !moved) return fail(moved.message());
  auto recorded = db::record_local_op_held(*root, *conn, db::RenameNoteOrFolderOp{from, to});
  if (!recorded) return fail(recorded.message());
  FileMoves moves;
  if (has_files && is_existing_directory(old_folder)) {
    if (auto s = moves.move(old_folder, new_folder); !s) return s;
  }
  if (has_files && entry_exists(old_file)) {
    if (auto s = moves.move(old_file, new_file); !s) return s;
  }
  if (auto committed = tx->commit(); !committed) return fail(committed.message());
  recorded->keep();
  moves.keep();

  std::error_code ignored;
  if (has_files && entry_exists(stray_file)) fs::remove(stray_file, ignored);
  db::mark_vault_dirty();
  return {};
}

}  // namespace kestry::workspace::pages
