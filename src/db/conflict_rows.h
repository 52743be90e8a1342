// The conflicts that merges leave for the user, in `_document_conflicts`.
//
// An incoming edit's conflict is keyed by the entry ("conf_<device id>_<seq>"), so applying the
// same entry again replaces its row. Merges that have no entry (a move onto an existing note, a
// database copy) key theirs by the note and the two texts ("conf_merge_" and a hash of the path
// and both hashes, in a fixed order), so a repeated merge of the same texts writes no second row.
// Writing leaves or puts the row open (resolved 0); nothing deletes a row.
//
// Thread-safety: on the caller's connection, under the workspace write lock for the writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

struct DocumentConflict {
  std::string id;
  std::string relative_path;
  std::string local_content;
  std::string remote_content;
  std::string base_content;
  std::string remote_device_id;
  std::string created_hlc;
  bool resolved = false;
  bool operator==(const DocumentConflict&) const = default;
};

std::string entry_conflict_id(const std::string& device_id, std::uint64_t seq);

// The same id whichever text is called local.
std::string merge_conflict_id(const std::string& relative_path, const std::string& hash_a,
                              const std::string& hash_b);

// A row of that id exists, open or resolved; a merge keyed by its texts writes only when not.
DbStatus query_conflict_exists(const Connection& conn, const std::string& id);

// Insert or replace, open.
DbStatus write_conflict_record(const Connection& conn, const DocumentConflict& conflict);

// The open conflicts, the greatest created_hlc first (byte order). A row that cannot be read
// (a NULL in a text column) is passed over; only a statement that cannot be prepared fails.
DbResult<std::vector<DocumentConflict>> list_open_conflicts(const Connection& conn);

// The note of conflict `id`, or nothing when no row has that id or the lookup fails.
std::optional<std::string> conflict_note_path(const Connection& conn, const std::string& id);

// Closes conflict `id`; an id that matches no row changes nothing and is no error.
DbStatus mark_conflict_resolved(const Connection& conn, const std::string& id);

}  // namespace kestry::db
