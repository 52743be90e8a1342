// Sync between devices: conflicts and the replay on demand.
#include "app/commands/registration.h"

#include "app/app_handle.h"
#include "sync/sync_commands.h"

namespace kestry::app {

// Registers the commands that list sync conflicts, settle one of them and run a sync at once. All
// three are synchronous and return the sync function's result directly; only the immediate sync
// needs the platform shell.
void register_sync_commands(CommandTable& t) {
  using namespace arg;

  t.sync("get_workspace_sync_conflicts", arguments(), "list of DocumentConflict",
         [](AppHandle&) { return sync::get_workspace_sync_conflicts(); });
  // The resolved content is optional and passed on as such, so the sync code can tell a missing
  // text from an empty one.
  t.sync("resolve_workspace_sync_conflict",
         arguments(text("conflictId"), optional_text("resolvedContent")), "null",
         [](AppHandle&, std::string id, std::optional<std::string> content) {
           return sync::resolve_workspace_sync_conflict(id, content);
         });
  t.sync("sync_workspace_now", arguments(), "SyncApplyReport",
         [](AppHandle& app) { return sync::sync_workspace_now(app.platform.shell); });
}

}  // namespace kestry::app
