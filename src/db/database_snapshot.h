// A consistent copy of a database as one self-contained file, made through SQLite's backup
// interface: what a reader sees at one moment, committed write-ahead pages included, with no
// sidecar files. The copy is switched to a rollback journal so that it opens on its own.
//
// Thread-safety: runs on the caller's connection; the target belongs to the caller.
#pragma once

#include <filesystem>

#include "common/result.h"
#include "db/connection.h"

namespace kestry::db {

// Creates or replaces `target`. The error names the step and SQLite's reason.
Status write_database_snapshot(const Connection& source, const std::filesystem::path& target);

}  // namespace kestry::db
