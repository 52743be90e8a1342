// Sync between devices: conflicts and the replay on demand.
#include "app/commands/registration.h"

namespace kestry::app {

void register_sync_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto sync = RunMode::sync;

  t.unbuilt(sync, "get_workspace_sync_conflicts", arguments(), "list of DocumentConflict");
  t.unbuilt(sync, "resolve_workspace_sync_conflict",
            arguments(text("conflictId"), optional_text("resolvedContent")), "null");
  t.unbuilt(sync, "sync_workspace_now", arguments(), "SyncApplyReport");
}

}  // namespace kestry::app
