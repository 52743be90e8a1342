// The scope tree (every page with the number of tasks in its scope) and the pages of a scope
// with their content.
//
// Thread-safety: called on the main thread; readers only, no lock.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace kestry::planner {

// [] without an initialised workspace.
Result<Json> get_scope_tree();
Result<Json> get_scoped_context(const std::optional<std::string>& scope_node_id);

}  // namespace kestry::planner
