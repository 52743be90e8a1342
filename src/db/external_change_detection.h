// The cheap test whether anything changed outside the process: other devices' op-log files not
// yet read, a replaced encrypted database image, or database copies that a file-syncing service
// left beside the database. It reads only file metadata and directory listings, so the watcher
// and the focus refresh can ask it on every wake-up before opening a connection.
//
// A database copy is a regular file directly in `.kestry` whose name, lower-cased, starts with
// "kestry" and ends with ".db", other than "kestry.db" itself ("kestry (2).db",
// "Kestry-conflict.DB"). Names that are not valid UTF-8 never match, nor do the sidecars and the
// temporary files of the database layer.
//
// Thread-safety: callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestry::db {

// The name rule above, for one file name.
bool is_database_copy_name(std::string_view name);

// The workspace's `.kestry` holds at least one database copy.
bool has_database_copies(const std::string& workspace);

bool detect_external_changes(const std::string& workspace);

}  // namespace kestry::db
