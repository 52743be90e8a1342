// The replay of outside changes that the watcher and the focus refresh run, and the
// "workspace-changed" payload they send.
//
// A replay runs only while the vault is not locked and something changed outside, and is
// skipped when another replay is in progress (the next pass retries). The replay itself is
// the sync services'; the database layer's ingest does it.
//
// Thread-safety: callable from any thread; each replay opens its own connection.
#pragma once

#include <string>

#include "common/json.h"
#include "db/outside_changes.h"

namespace kestry::workspace {

// What a replay changed; empty when it applied nothing, failed or did not run.
struct ReplayOutcome {
  bool applied = false;  // operations of other devices were applied
  db::SyncApplyReport report;
};

ReplayOutcome replay_outside_changes(const std::string& root);

// {tree, workspacePath, vaultPath, isInitialized: true, modifiedNotes, renamedNotes,
//  tasksOrEventsChanged, conflictsDetected}
Json workspace_changed_payload(const std::string& root, Json tree, const ReplayOutcome& outcome);

// The last message of a watcher that lost its workspace: the empty tree, isInitialized false.
Json workspace_lost_payload(const std::string& root);

}  // namespace kestry::workspace
