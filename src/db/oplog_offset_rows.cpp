/*
 * Loads the stored op-log positions into a map keyed by file name, and moves them on either
 * unconditionally or only from an expected position.
 */
#include "db/oplog_offset_rows.h"

#include <utility>

#include "db/query.h"

namespace kestry::db {

std::map<std::string, AppliedOplogOffset> read_applied_oplog_offsets(const Connection& conn) {
  std::map<std::string, AppliedOplogOffset> out;
  auto rows = query_list_skipping(
      conn, "SELECT file_name, applied_offset, last_frame_offset FROM _sync_oplog_offsets", {},
      [](Row& row) {
        return std::pair(row.text(0),
                         AppliedOplogOffset{static_cast<std::uint64_t>(row.integer(1)),
                                            static_cast<std::uint64_t>(row.integer(2))});
      });
  for (auto& [name, offset] : rows) out[std::move(name)] = offset;
  return out;
}

DbStatus write_applied_oplog_offset(const Connection& conn, const std::string& file_name,
                                    const AppliedOplogOffset& offset) {
  return status_of(conn.execute(
      "INSERT OR REPLACE INTO _sync_oplog_offsets (file_name, applied_offset, last_frame_offset)\n"
      "  VALUES (?1, ?2, ?3)",
      {file_name, offset.applied_offset, offset.last_frame_offset}));
}

DbStatus advance_applied_oplog_offset(const Connection& conn, const std::string& file_name,
                                      std::uint64_t from, std::uint64_t to) {
  // A frame at 0 starts the file, so there may be no row to update; the row is inserted or
  // replaced whatever it held.
  if (from == 0) return write_applied_oplog_offset(conn, file_name, {to, 0});
  // The old position is part of the condition: for a frame from 100 to 150, a row at 100 becomes
  // 150 with last frame 100, while a row at 80 matches nothing and stays, which is still a
  // success.
  return status_of(
      conn.execute("UPDATE _sync_oplog_offsets SET applied_offset = ?3, last_frame_offset = ?2\n"
                   " WHERE file_name = ?1 AND applied_offset = ?2",
                   {file_name, from, to}));
}

}  // namespace kestry::db
