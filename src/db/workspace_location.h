// Where a workspace's database lives, and whether a folder is an initialised workspace.
//
// A workspace is a folder holding a `.kestry` directory; its database is `.kestry/kestry.db`.
// With no workspace the database is `kestry.db` in the application data directory. The
// workspace folder subsystem uses the same two tests, so they live here, below both.
//
// Thread-safety: pure functions over the file system and the configuration snapshot.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestry::db {

inline constexpr const char* kKestryDirName = ".kestry";
inline constexpr const char* kDbFileName = "kestry.db";

// The parent when the path's last component is exactly `.kestry`, otherwise the path itself.
std::filesystem::path resolve_workspace_root(const std::filesystem::path& path);

// True when the folder (after `resolve_workspace_root`) is a directory holding a `.kestry`
// directory. Any file-system error gives false.
bool is_initialized_workspace_dir(const std::string& folder);

// The argument when present and not empty, else the configured workspace; none when neither
// names one.
std::optional<std::string> resolve_workspace(const std::optional<std::string>& workspace);

// `kestry.db` in the application data directory.
std::filesystem::path app_db_path();

// The database file of a workspace argument: `.kestry/kestry.db` of the resolved workspace
// when that `.kestry` exists, else the application-level database.
std::filesystem::path workspace_db_path(const std::optional<std::string>& workspace);

}  // namespace kestry::db
