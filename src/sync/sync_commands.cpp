/*
 * Serves three sync commands: listing the open conflicts, closing one, and running a pass over
 * other devices' changes. Each takes the workspace path from the configuration once, at its start,
 * and opens its own connection. Failures come back as error results, while a pass with nothing to
 * do answers with a report.
 */
#include "sync/sync_commands.h"

#include <mutex>
#include <utility>

#include "config/config_store.h"
#include "db/conflict_rows.h"
#include "db/master_key_cell.h"
#include "db/outside_changes.h"
#include "db/replay_lock.h"
#include "db/vault_holder.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "sync/sync_records.h"
#include "workspace/outside_replay.h"
#include "workspace/page_tree.h"
#include "workspace/pages/page_store.h"
#include "workspace/pages/page_workspace.h"

namespace kestry::sync {
namespace {

std::optional<std::string> configured_workspace() {
  const auto config = config::app_config_snapshot();
  // An empty path counts as no workspace, so callers need test only for a missing value.
  if (!config->workspace_path || config->workspace_path->empty()) return std::nullopt;
  return config->workspace_path;
}

}  // namespace

Result<Json> get_workspace_sync_conflicts() {
  auto conn = db::open_workspace_db(configured_workspace());
  if (!conn) return fail(conn.message());
  auto conflicts = db::list_open_conflicts(*conn);
  if (!conflicts) return fail(conflicts.message());
  Json out = Json::array();
  for (const auto& conflict : *conflicts) out.push_back(to_json(conflict));
  return out;
}

// Saves the chosen text first and marks the conflict resolved after, so a failed save leaves it
// open. Without a text, or when no note path is found, nothing is saved and the conflict is only
// closed.
Result<Json> resolve_workspace_sync_conflict(const std::string& conflict_id,
                                             const std::optional<std::string>& resolved_content) {
  const std::optional<std::string> root = configured_workspace();
  std::optional<std::string> note;
  {
    auto conn = db::open_workspace_db(root);
    if (!conn) return fail(conn.message());
    if (resolved_content) note = db::conflict_note_path(*conn, conflict_id);
  }
  if (note) {
    if (!root) return fail(workspace::pages::kNoWorkspaceMessage);
    using workspace::pages::CoverChange;
    if (auto saved = workspace::pages::save_page_content(root, *note, resolved_content,
                                                         CoverChange::keep(), CoverChange::keep());
        !saved)
      return saved.error();
  }
  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  if (auto closed = db::mark_conflict_resolved(*conn, conflict_id); !closed)
    return fail(closed.message());
  return Json(nullptr);
}

Result<Json> sync_workspace_now(platform::Shell& shell) {
  const std::optional<std::string> root = configured_workspace();
  // No workspace or a locked vault gives an empty report, not an error.
  if (!root || db::is_vault_locked(*root)) return to_json(db::SyncApplyReport{});
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  workspace::ReplayOutcome outcome;
  {
    // Held for the ingest alone; the block's end releases it before the tree is built.
    auto replay = db::wait_for_replay_lock();
    // The ingest has no failure of its own to report: what it could not take in stays unread
    // for the next pass.
    if (auto report = db::ingest_external_changes_reporting(*root, *conn, /*resume=*/true))
      outcome.report = std::move(*report);
  }
  // With no operation applied, the vault is not marked dirty and no event goes out.
  if (outcome.report.ops_applied == 0) return to_json(outcome.report);
  outcome.applied = true;
  if (db::is_vault_holder_active(*root)) db::mark_vault_dirty();
  // When the tree cannot be built, only the event is left out; the caller still gets the report of
  // what was applied.
  if (auto tree = workspace::build_workspace_tree(*root)) {
    shell.emit("workspace-changed",
               workspace::workspace_changed_payload(*root, std::move(*tree), outcome));
  }
  return to_json(outcome.report);
}

}  // namespace kestry::sync
