// The whole workspace folder as one ZIP archive, the data folder included.
//
// Entry names are paths relative to the folder with "/" separators, folders ending in "/";
// files are deflated; every entry carries the format's earliest time, 1980-01-01 00:00:00.
// Links are followed for what an entry is but the walk does not descend into linked folders.
// Entries larger than ZIP's 4 GiB limits get its 64-bit extensions.
//
// The live database never goes in as its files: for a plain workspace `.kestry/kestry.db` is a
// consistent snapshot made through SQLite's backup interface (into a temporary file of the
// application data folder, never into `.kestry`, where a database-like name would be taken for
// a copy and merged), and its "-wal" and "-shm" files are left out. Under a vault the encrypted
// image is persisted first and goes in as it is on disk. An archive saved inside the workspace
// is not put into itself.
//
// Thread-safety: callable from any thread; other threads may change files meanwhile, and the
// archive holds each file as it was when it was read.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"

namespace kestry::workspace {

inline constexpr const char* kNoWorkspaceConfigured = "No workspace configured";
inline constexpr const char* kWorkspaceMissingOnDisk = "Workspace directory does not exist on disk";

// "kestry-workspace-backup-" + local time "%Y%m%d-%H%M%S" + ".zip"
std::string default_backup_file_name(int64_t now_unix_ms);

// Writes the archive of `workspace` to `output`. After a failure while adding entries the partly
// written file stays.
Status write_workspace_zip(const std::string& workspace, const std::string& output);

}  // namespace kestry::workspace
