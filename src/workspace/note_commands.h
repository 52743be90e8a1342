// The note commands: create, save, delete, rename and favourite the pages of the active
// workspace, keeping the rows, the files and folders on disk, the full-text index, the
// planner's links and the sync log in step.
//
// Create, save, delete and rename first test the workspace: none configured gives "No active
// workspace configured"; a configured folder that is no longer a workspace is reported with
// "workspace-invalidated" and answered "Workspace directory or .kestry does not exist on
// disk". Each runs as one unit under `workspace_write_lock`.
//
// A page B lies below a page A when B's id starts with A and "/", compared exactly (letter
// case included; "%" and "_" are ordinary characters). Ids inside `.kestry`, ids that name the
// workspace folder itself ("", "." and the like), and a move of a page into its own subtree are
// refused before any file is touched.
//
// Thread-safety: main thread (command bodies).
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace kestry::app {
struct AppHandle;
}

namespace kestry::workspace {

inline constexpr const char* kNoWorkspaceMessage = "No active workspace configured";
inline constexpr const char* kRootPageMessage = "A page or folder path is required";
inline constexpr const char* kMoveIntoItselfMessage =
    "A page or folder cannot be moved into itself";

// The configured workspace root, or the prologue's error (after "workspace-invalidated").
Result<std::string> note_workspace(app::AppHandle& app);

Status create_note(app::AppHandle& app, const std::string& relative_path, bool is_folder);

// `metadata`: a JSON object whose "coverImage" / "coverWidth" hold a string (set) or null
// (clear); anything else keeps the stored value.
Status save_note(app::AppHandle& app, const std::string& relative_path,
                 const std::optional<std::string>& content, const std::optional<Json>& metadata);

Status delete_note(app::AppHandle& app, const std::string& relative_path);

Status rename_note(app::AppHandle& app, const std::string& old_relative_path,
                   const std::string& new_relative_path);

// Never reports a missing workspace: without one (or an empty path) it does nothing. A page
// with a Markdown file but no row gets its row from the file, with the flag set. Local
// bookkeeping: no sync operation, no dirty mark.
Status set_page_favorite(const std::string& relative_path, bool is_favorite);

}  // namespace kestry::workspace
