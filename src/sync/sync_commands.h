// The bodies of the sync commands: the open conflicts, resolving one, and a sync pass on demand.
//
// A resolution with content is saved as the note-saving command saves content alone, so it is
// recorded as a local note edit and reaches the other devices; the conflict is closed only once
// that save has succeeded, so a failed save answers its error and leaves the conflict open for
// another try. Without content the conflict is just closed; an id that matches no row is no
// error.
//
// A sync pass waits for a replay in progress (the user asked for this one), takes in what other
// devices wrote and, when it applied anything, sends "workspace-changed". A workspace that is
// not configured, or whose vault is locked, answers the empty report and opens nothing.
//
// Thread-safety: the dispatcher's thread; none of them may be called with
// `db::workspace_write_lock` held.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "platform/shell.h"

namespace kestry::sync {

// A list of DocumentConflict, newest first.
Result<Json> get_workspace_sync_conflicts();

// null.
Result<Json> resolve_workspace_sync_conflict(const std::string& conflict_id,
                                             const std::optional<std::string>& resolved_content);

// The pass's SyncApplyReport.
Result<Json> sync_workspace_now(platform::Shell& shell);

}  // namespace kestry::sync
