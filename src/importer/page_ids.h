// The page id an imported note gets: its path in the source, placed under the target subfolder
// and made unique in the workspace.
//
// Thread-safety: `unique_page_id` runs on the cache's connection, inside the caller's transaction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/statement_cache.h"
#include "workspace/path_guard.h"

namespace kestry::importer {

// The id before it is made unique, or the warning that skips the note: a path holding ".."
// ("Skipping note with invalid traversal path: <path>"), a subfolder holding ".." ("Skipping
// note due to invalid target subfolder traversal"), or an id inside the workspace's data folder
// (the traversal warning too). "\" separates as "/" does; empty and "." components are dropped
// and every trailing ".md" goes.
Result<std::string> imported_page_base(std::string_view relative_path,
                                       const std::optional<std::string>& target_subfolder);

// `base`, or the first "<base> (n)" for n = 1, 2, ... that no row has and no Markdown file in
// `root` has either (a file without its row yet is still a page). Fails when a row cannot be
// looked up, so that a failed look-up never overwrites a page.
db::DbResult<std::string> unique_page_id(db::StatementCache& cache, const std::string& root,
                                         std::string_view base);
// The same, reading the workspace's files through `reads`.
db::DbResult<std::string> unique_page_id(db::StatementCache& cache, const std::string& root,
                                         std::string_view base, workspace::TreeReads& reads);

}  // namespace kestry::importer
