#include "workspace/watcher.h"

namespace kestry::workspace {

Status start_workspace_watcher(platform::Shell&, const std::string&) { return {}; }

void stop_workspace_watcher() {}

}  // namespace kestry::workspace
