/*
 * Pulls changes made outside into the workspace database and builds the JSON messages that tell of
 * them. The replay passes a chain of early exits, each answering the same empty outcome, and hands
 * back a report only when operations were applied. The changed payload is then filled from that
 * report and a tree the caller supplies.
 */
#include "workspace/outside_replay.h"

#include <utility>

#include "db/external_change_detection.h"
#include "db/master_key_cell.h"
#include "db/replay_lock.h"
#include "db/vault_holder.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"

namespace kestry::workspace {

ReplayOutcome replay_outside_changes(const std::string& root) {
  ReplayOutcome outcome;
  if (db::is_vault_locked(root) || !db::detect_external_changes(root)) return outcome;
  // Tried, not waited for; the lock is held until the return, so it covers both the ingest and the
  // dirty mark.
  auto replay = db::try_replay_lock();
  if (!replay.owns_lock()) return outcome;
  auto conn = db::open_workspace_db(root);
  if (!conn) return outcome;
  auto report =
      db::ingest_external_changes_reporting(root, *conn, /*resume=*/true, db::write_lock_token());
  // A failed ingest and one that applied zero operations look alike to the caller: the report is
  // dropped.
  if (!report || report->ops_applied == 0) return outcome;
  if (db::is_vault_holder_active(root)) db::mark_vault_dirty();
  outcome.applied = true;
  outcome.report = std::move(report).value();
  return outcome;
}

Json workspace_changed_payload(const std::string& root, Json tree, const ReplayOutcome& outcome) {
  Json renamed = Json::array();
  // Each rename becomes a two-element array, such as ["a", "b"]; with no renames the key still
  // holds [].
  for (const auto& [from, to] : outcome.report.renamed_notes) renamed.push_back({from, to});
  Json payload = Json::object();
  payload["tree"] = std::move(tree);
  payload["workspacePath"] = root;
  payload["vaultPath"] = root;
  payload["isInitialized"] = true;
  payload["modifiedNotes"] = outcome.report.modified_notes;
  payload["renamedNotes"] = std::move(renamed);
  payload["tasksOrEventsChanged"] = outcome.report.tasks_or_events_changed;
  payload["conflictsDetected"] = outcome.report.conflicts_recorded;
  return payload;
}

Json workspace_lost_payload(const std::string& root) {
  Json payload = Json::object();
  payload["tree"] = Json::array();
  payload["workspacePath"] = root;
  payload["vaultPath"] = root;
  payload["isInitialized"] = false;
  return payload;
}

}  // namespace kestry::workspace
