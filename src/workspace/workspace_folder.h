// What makes a folder a workspace, and which folders may become one.
//
// A workspace is a folder holding the data folder `.kestry`; a path whose last component is
// `.kestry` stands for its parent (db/workspace_location.h holds those two tests, which the
// database shares). This file adds the check that refuses system and root folders, the default
// place of new workspaces, and the rule for telling the front end that the configured
// workspace has gone ("workspace-invalidated").
//
// Location rules are text rules over the path as given: both "/" and "\" separate components,
// "has no parent" means a root ("/", "\") or a bare drive ("C:"), and nothing expands "~".
// The Linux system folders are refused as prefixes (/etc, /usr, /bin, /proc, /sys, /dev, ...),
// while /home, /tmp, /mnt, /media, /opt, /srv, /run, /root and the user's home folder are
// refused only as those exact folders, never their sub-folders. A path that resolves (through
// links) to a refused folder is refused too.
//
// Thread-safety: pure functions over the file system, the environment and the configuration;
// `emit_workspace_invalidated` also releases the workspace database, which guards itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "config/app_data_dir.h"
#include "platform/shell.h"

namespace kestry::workspace {

inline constexpr const char* kSystemFolderMessage =
    "Cannot use system or root directory as a workspace. Please select or create a dedicated "
    "folder.";
inline constexpr const char* kTraversalMessage =
    "Relative path traversal (..) is not permitted in workspace path";

// The root of `path` when it may be a workspace location, else one of the two messages above.
// `env` is consulted for the home folder (USERPROFILE, else HOME) and the Windows folders
// (WINDIR, SYSTEMROOT, PROGRAMFILES, PROGRAMFILES(X86), PROGRAMW6432, PROGRAMDATA).
Result<std::string> validate_workspace_dir(std::string_view path,
                                           const config::EnvLookup& env = config::process_env);

// What a workspace path that is to be stored must also be: absolute ("Workspace path must be
// absolute"; a relative one would name another folder from another working directory) and free
// of NUL and the other C0 control characters ("Workspace paths cannot contain control
// characters").
Status check_new_workspace_path(std::string_view path);

// `path` without its trailing "/" and "\" characters.
std::string without_trailing_separators(std::string_view path);

// Every "\" turned into "/", trailing "/" removed, then fully lower-cased: the key under which
// configuration maps match one folder written in different ways.
std::string normalized_path_key(std::string_view path);

// False when neither path is given; else whether the first given one, without trailing
// separators, is an initialised workspace.
bool is_configured_path_initialized(const std::optional<std::string>& workspace_path,
                                    const std::optional<std::string>& vault_path);

// The user's documents folder: XDG_DOCUMENTS_DIR (the environment, else the user-dirs file of
// XDG_CONFIG_HOME or ~/.config), else $HOME/Documents, else "Documents" in the application
// data directory.
std::filesystem::path documents_dir(const config::EnvLookup& env = config::process_env);

// documents_dir() / "kestry-workspace"; nothing is created.
std::filesystem::path default_workspace_dir(const config::EnvLookup& env = config::process_env);

// The workspace at `path` is gone: releases the workspace database, then emits
// "workspace-invalidated" with {"exists", "hasKestry": false, "workspacePath": path}.
void emit_workspace_invalidated(platform::Shell& shell, const std::string& path);

}  // namespace kestry::workspace
