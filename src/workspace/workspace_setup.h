// Creating a new workspace's layout, probing a folder for the set-up screens, and activating a
// workspace lives in activation.h.
//
// Layout of a workspace R: R/.kestry (the data folder), R/.kestry/workspace.json (the manifest,
// written only when missing: created_at, markdownMirroring "none", version 1), the database
// inside .kestry, and R/Welcome.md (written once, when missing). Creating it again on the same
// folder is safe: what exists stays as it is.
//
// Thread-safety: main thread (command bodies); no lock of their own.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "platform/shell.h"

namespace kestry::workspace {

struct FolderStatus {
  bool exists = false;    // anything exists at the root of the path
  bool is_empty = true;   // nothing in it but ".git" and ".kestry" (also when missing or unlisted)
  bool has_kestry = false;
  bool operator==(const FolderStatus&) const = default;
};

// Keys: exists, isEmpty, hasKestry.
Json to_json(const FolderStatus& status);

FolderStatus check_workspace_folder_status(const std::string& path);

// Creates the layout in the first given path, records its mirroring mode ("none") in the
// configuration, opens its database once and activates it. Errors: "Workspace path must be
// provided", the location refusals, "Failed to create workspace directory: <cause>", "Failed to
// create .kestry directory: <cause>", "Failed to create workspace manifest: <cause>", the
// database's text, and those of `activate_workspace`.
Status create_workspace_layout(platform::Shell& shell,
                               const std::optional<std::string>& workspace_path,
                               const std::optional<std::string>& vault_path);

// Creates the workspace <parent>/<name> and answers its root. The name loses "/", "\", ":",
// "*", "?", '"', "<", ">", "|" and control characters and is trimmed; nothing left, or a name
// that would make the parent itself the workspace (dots only, ".kestry"), gives "Workspace name
// cannot be empty or contain only invalid characters." (".." keeps the traversal refusal). A
// folder that is a workspace already gives "COLLISION_KESTRY:" followed by its root, untouched.
// A refused location creates nothing; a missing parent is created only for an accepted one.
Result<std::string> create_workspace_at_path(platform::Shell& shell, const std::string& parent,
                                             const std::string& name);

// The cleaned name, as above; empty when nothing usable is left.
std::string clean_workspace_name(std::string_view name);

}  // namespace kestry::workspace
