/*
 * Empties the active workspace, either its tables alone or its tables and the user's files. Both
 * commands share one step that clears the rows and records the matching operation in a single
 * transaction under the write lock. The reset goes on only when that step succeeded: it then
 * deletes files, creates the Welcome page and persists the result.
 */
#include "workspace/workspace_reset.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "config/config_store.h"
#include "db/local_op_log.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_clearing.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_create.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/welcome_page.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

Json success() { return Json{{"success", true}}; }

// Empties the tables and records `op`, under the write lock. Answers the workspace root.
Result<std::string> empty_workspace_tables(const db::WorkspaceOp& op, bool persist) {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path) return fail(pages::kNoWorkspaceMessage);
  const std::string root = *config->workspace_path;

  // Declared before the connection and the transaction, so it is released after both, and it also
  // covers the persist below.
  db::WorkspaceWriteLock lock;
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  {
    auto tx = db::Transaction::begin(*conn, db::TransactionMode::immediate);
    if (!tx) return fail(tx.message());
    if (auto emptied = db::delete_workspace_content_rows(*conn); !emptied)
      return fail(emptied.message());
    auto recorded = db::record_local_op_held(root, *conn, op);
    if (!recorded) return fail(recorded.message());
    if (auto committed = tx->commit(); !committed) return fail(committed.message());
    // Reached only after a successful commit, so an operation is not kept for a deletion that did
    // not happen.
    recorded->keep();
  }
  // The rows are already committed, so a failed persist does not turn the command into an error.
  // The reset passes false because it persists once itself, after adding the Welcome page.
  if (persist) (void)db::persist_vault_now();
  return root;
}

// Everything directly in the folder except "node_modules" and hidden entries (".kestry",
// ".git", ...).
void remove_user_entries(const fs::path& root) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return;
  // Paths are collected first, because deleting entries while the iterator is still walking the
  // folder could disturb the walk.
  std::vector<fs::path> doomed;
  fs::directory_iterator it(root, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "node_modules" || name.starts_with('.')) continue;
    doomed.push_back(it->path());
  }
  for (const fs::path& path : doomed) {
    std::error_code entry_ec;
    // The status is read without following links, so a link to a folder is removed as a link and
    // its target keeps its contents. An entry that cannot be deleted is left behind and the loop
    // goes on.
    if (fs::is_directory(fs::symlink_status(path, entry_ec))) {
      fs::remove_all(path, entry_ec);
    } else {
      fs::remove(path, entry_ec);
    }
  }
}

}  // namespace

Result<Json> clear_database_pages() {
  auto root = empty_workspace_tables(db::ClearWorkspacePagesOp{}, /*persist=*/true);
  if (!root) return root.error();
  return success();
}

Result<Json> reset_database() {
  auto root = empty_workspace_tables(db::ResetWorkspaceOp{}, /*persist=*/false);
  if (!root) return root.error();
  // Files go only after the tables were emptied, so a database failure leaves the folder
  // untouched. The new page comes after this step, or its file could be swept away with the rest.
  remove_user_entries(*root);
  (void)pages::create_page_entry(*root, std::string(kWelcomeTitle), false);
  (void)db::persist_vault_now();
  return success();
}

}  // namespace kestry::workspace
