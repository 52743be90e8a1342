// The page tree of the sidebar: the folders on disk inside the workspace folder together with
// the page ids of the database, nested, as one JSON value.
//
//   ["Welcome", ["Projects", ["Archive", "Old"], "Plan"]]   is sent as
//   [["Projects", ["Archive", "Old"], "Plan"], "Welcome"]
//
// A page is its last id segment as a string; a folder is an array of its name followed by its
// entries. At every level folders come first, then pages, each in byte order of their paths.
// Folders implied by page ids appear even when they are not on disk, and folders on disk
// appear even without pages. Anything under a segment starting with "." is left out, and so
// are "$RECYCLE.BIN" and "System Volume Information"; links to folders are not followed; the
// walk stops 65 levels down. A Markdown file without a page row is not listed.
//
// The tree is built anew for every request (no cache), on the caller's thread, with its own
// short-lived connection; it takes no lock.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "platform/shell.h"

namespace kestry::workspace {

// The tree of `root`; the empty array for a folder that is not an initialised workspace (the
// database is released then) or while its vault is locked. A database that cannot be opened
// or read is answered with its error text, never as a workspace without pages.
Result<Json> build_workspace_tree(const std::string& root);

// The tree of the configured workspace: the empty array without one; for a configured folder
// that is no longer an initialised workspace, "workspace-invalidated" is emitted to `shell` first.
Result<Json> load_workspace_tree(platform::Shell& shell);

// Appends the folder paths below `dir` (relative to `root`, "/"-separated) to `out`.
void scan_workspace_entries(const std::filesystem::path& dir, const std::filesystem::path& root,
                            std::vector<std::string>& out, int depth);

}  // namespace kestry::workspace
