// The statements and reads of applying another device's note edits and moves: the note's row
// as a merge sees it, its rename rows, its merge bases, the paths below a moved folder and the
// conflict rows a move onto an existing note leaves.
//
// Each answers its failure, so the apply's step can tell a transient one from a lasting one;
// a one-row read with nothing to find answers "no rows". Paths below a folder are matched by
// exact prefix (the folder's id and "/"), never with LIKE.
//
// Thread-safety: on the apply's connection, under the workspace write lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// The parts of a note's row that an edit or a move carries.
struct NoteRow {
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  bool operator==(const NoteRow&) const = default;
};

DbStatus query_note_exists(const Connection& conn, const std::string& id);
DbResult<NoteRow> query_note_row(const Connection& conn, const std::string& id);

// The page `id` with its title and parent from the id, inserted or, when the id exists, given
// these values; the row's other columns (counts, favourite, creation time) stay.
DbStatus upsert_note_row(const Connection& conn, const std::string& id, const NoteRow& note);
DbStatus delete_note_row(const Connection& conn, const std::string& id);
// Tasks and events of the page `from` now belong to `to`.
DbStatus repoint_note_items(const Connection& conn, const std::string& from, const std::string& to);

struct RenameRow {
  std::string old_path;
  std::string new_path;
  std::string updated_hlc;
  bool operator==(const RenameRow&) const = default;
};

DbResult<RenameRow> query_rename_from(const Connection& conn, const std::string& old_path);
DbStatus delete_rename_from(const Connection& conn, const std::string& old_path);
// Every rename row, the longest old path first.
DbResult<std::vector<RenameRow>> query_renames_longest_first(const Connection& conn);

// Ids of pages and paths of merge bases strictly below `folder`, each once, in byte order.
DbResult<std::vector<std::string>> query_note_paths_below(const Connection& conn,
                                                          const std::string& folder);

DbStatus query_shadow_exists(const Connection& conn, const std::string& path,
                             const std::string& hash);
DbResult<std::string> query_shadow_content(const Connection& conn, const std::string& path,
                                           const std::string& hash);
// The newest merge base of `path` whose hash is neither of the two.
DbResult<std::string> query_newest_shadow_other_than(const Connection& conn,
                                                     const std::string& path,
                                                     const std::string& hash_a,
                                                     const std::string& hash_b);

DbStatus query_conflict_exists(const Connection& conn, const std::string& id);

}  // namespace kestry::db
