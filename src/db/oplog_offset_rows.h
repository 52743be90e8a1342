// How far a workspace database has applied each op-log file (`_sync_oplog_offsets`), so that a
// new process goes on where the last one stopped instead of reading every file again.
//
// Rows are keyed by the file's name, not its path: the workspace folder may be reached by
// another path on the next start. `last_frame_offset` is where the frame that ends at
// `applied_offset` starts, by which replay tells a file that was replaced or rewritten.
//
// Thread-safety: on the caller's connection; writes under `workspace_write_lock`.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

struct AppliedOplogOffset {
  std::uint64_t applied_offset = 0;
  std::uint64_t last_frame_offset = 0;
  bool operator==(const AppliedOplogOffset&) const = default;
};

// Every stored offset; nothing on failure (every file is then read from its start).
std::map<std::string, AppliedOplogOffset> read_applied_oplog_offsets(const Connection& conn);

DbStatus write_applied_oplog_offset(const Connection& conn, const std::string& file_name,
                                    const AppliedOplogOffset& offset);

// A device's own append of the frame [from, to): the file is applied up to `to` when it was
// applied up to `from` (or the frame starts a new file), so that the device's own entries are
// not read again by the next process. An older database that has not applied everything before
// `from` keeps its place, and its replay reads on from there.
DbStatus advance_applied_oplog_offset(const Connection& conn, const std::string& file_name,
                                      std::uint64_t from, std::uint64_t to);

}  // namespace kestry::db
