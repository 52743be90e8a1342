// Creating a page or a folder of the page tree.
//
// A page gets its row (empty content, or the built-in Welcome page when its title is exactly
// "Welcome"), its full-text row, its mirror file when mirroring is on, and an `upsertNote`
// operation. A folder is only a directory on disk and a `createFolder` operation. A stale
// rename record or row under the same id is cleared first, so an id once moved away can be
// used again.
//
// Thread-safety: takes `db::workspace_write_lock` itself; the caller must not hold it.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::workspace::pages {

// Errors: the path guard's messages; "An item named '<id>' already exists in this directory"
// (root/<id>.md exists, or root/<id> is a directory); "A page named '<id>' already exists in
// this directory" (a row has the id); the database's text; the operating system's text when a
// folder cannot be created; db::kDataFolderPageMessage for ids inside `.kestry`.
Status create_page_entry(const std::optional<std::string>& workspace,
                         const std::string& relative_path, bool is_folder);

}  // namespace kestry::workspace::pages
