// The page command bodies: create, save, delete, rename, open and favourite the pages of the
// active workspace, test whether a link target exists, prune the recent pages, list them ranked
// and count their openings. The commands keep their names and keys ("create_note", ...).
//
// Create, save, delete and rename first test the workspace: none configured gives "No active
// workspace configured"; a configured folder that is no longer a workspace is reported with
// "workspace-invalidated" and answered "Workspace directory or .kestry does not exist on
// disk". Each runs as one unit under `db::workspace_write_lock`, keeping the rows, the files
// and folders on disk, the full-text index, the planner's links and the sync log in step.
// Delete and rename change the rows of the whole subtree in one transaction, and the files only
// after its commit: a failure that ends the transaction is answered with its text and leaves
// rows and files as they were, while a statement failing alone is undone alone and passed over.
//
// The other commands answer their empty result (null, false or an empty list) without an
// error when no initialised workspace is configured; only `read_page` reports a configured
// folder that has gone, after "workspace-invalidated". `record_page_access`,
// `set_page_favorite` and `sync_page_favorites` are local bookkeeping: they hold
// `db::workspace_write_lock` but record no sync operation and do not mark the encrypted image
// dirty.
//
// A page B lies below a page A when B's id starts with A and "/", compared exactly (letter
// case included; "%" and "_" are ordinary characters). Ids inside `.kestry` never name a page;
// ids that name the workspace folder itself ("", "." and the like), and a move of a page into
// its own subtree, are refused before any file is touched.
//
// Thread-safety: main thread (command bodies).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "platform/shell.h"

namespace kestry::workspace::pages {

inline constexpr const char* kRootPageMessage = "A page or folder path is required";
inline constexpr const char* kMoveIntoItselfMessage =
    "A page or folder cannot be moved into itself";

Status create_page(platform::Shell& shell, const std::string& relative_path, bool is_folder);

// `metadata`: a JSON object whose "coverImage" / "coverWidth" hold a string (set) or null
// (clear); anything else keeps the stored value.
Status save_page(platform::Shell& shell, const std::string& relative_path,
                 const std::optional<std::string>& content, const std::optional<Json>& metadata);

Status delete_page(platform::Shell& shell, const std::string& relative_path);

Status rename_page(platform::Shell& shell, const std::string& old_relative_path,
                   const std::string& new_relative_path);

// The page's content (db::PageContent's JSON), or null when there is no such page.
Result<Json> read_page(platform::Shell& shell, const std::string& relative_path);

// Whether the page exists as a row or as a file.
Result<Json> check_page_exists(const std::string& relative_path);

// The ids among `page_ids` (cleaned, renames followed) whose pages exist, each once, in order.
Result<Json> verify_recent_pages(const std::vector<std::string>& page_ids);

// The ranked list (ranked_pages.h) as JSON.
Result<Json> get_ranked_pages(const std::optional<std::vector<std::string>>& favorites,
                              std::optional<bool> exclude_favorites, std::optional<uint64_t> limit);

// Counts an opening of the page; the home and blank tabs are not pages. A page with a
// Markdown file but no row gets its row from the file.
Result<Json> record_page_access(const std::string& relative_path);

// Never reports a missing workspace: without one (or an empty path) it does nothing. A page
// with a Markdown file but no row gets its row from the file, with the flag set.
Status set_page_favorite(const std::string& relative_path, bool is_favorite);

// The favourite flags become exactly `favorites` (trimmed, "/" trimmed at both ends, ".md"
// removed, renames followed), in one transaction.
Result<Json> sync_page_favorites(const std::vector<std::string>& favorites);

}  // namespace kestry::workspace::pages
