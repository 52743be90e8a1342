// The rows that merging a database copy into the live database reads and writes: the copy's
// merge bases, rename chains, notes and note clocks, and the live database's notes, clocks and
// merge bases.
//
// Reads of the copy run on its private, query-only connection; a copy whose tables are missing
// or shaped otherwise gives empty lists and "no row". List reads skip a row that cannot be read
// (a NULL id, title or content). One-row reads keep SQLite's error, so that the merge can tell
// "no row" from a failure that should stop it.
//
// Thread-safety: on the caller's connections, under the workspace write lock for the writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/remote_note_rows.h"
#include "db/row.h"

namespace kestry::db {

struct NoteShadowRow {
  std::string relative_path;
  std::string base_hash;
  std::string base_content;
  std::string updated_hlc;
  bool operator==(const NoteShadowRow&) const = default;
};

struct CopyPageRow {
  std::string id;
  std::string title;
  std::string content;
  std::optional<std::string> parent_id;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  bool operator==(const CopyPageRow&) const = default;
};

struct NoteClockRow {
  std::string updated_hlc;
  bool is_deleted = false;
  bool operator==(const NoteClockRow&) const = default;
};

// Row readers, columns in order.
NoteShadowRow map_scope_page_row(Row& row);
RenameRow map_sync_text_triple_row(Row& row);
CopyPageRow map_sync_merge_row(Row& row);

// Every merge base, rename row and note of a database.
std::vector<NoteShadowRow> read_all_note_shadows(const Connection& conn);
std::vector<RenameRow> read_all_renames(const Connection& conn);
std::vector<CopyPageRow> read_all_pages_for_merge(const Connection& conn);

// The note's clock stamp and deletion mark.
DbResult<NoteClockRow> query_row_text_int(const Connection& conn, const std::string& note_id);
// The note's clock stamp alone, for a copy whose deletion marks are not looked at.
DbResult<std::string> query_note_clock_stamp(const Connection& conn, const std::string& note_id);
DbResult<std::string> query_note_content(const Connection& conn, const std::string& id);

// Success when the database holds a merge base of that text for either path (for one path:
// `query_shadow_exists`, db/remote_note_rows.h).
DbStatus query_shadow_exists_either(const Connection& conn, const std::string& path,
                                    const std::string& other_path, const std::string& hash);
// The newest merge base of the path that is neither of the two texts.
DbResult<std::string> query_newest_base_other_than(const Connection& conn, const std::string& path,
                                                   const std::string& hash_a,
                                                   const std::string& hash_b);
// Success when a rename row leads exactly from `old_path` to `new_path`.
DbStatus query_rename_recorded(const Connection& conn, const std::string& old_path,
                               const std::string& new_path);

// A merge base already held for the path and hash is kept, never replaced.
DbStatus insert_note_shadow_if_absent(const Connection& conn, const NoteShadowRow& shadow);
// The note under `page.id`, "restricted" for a missing cover width, created and updated now.
DbStatus insert_merged_page(const Connection& conn, const CopyPageRow& page);
// Only the content and the update time change.
DbStatus update_merged_page_content(const Connection& conn, const std::string& id,
                                    const std::string& content);

}  // namespace kestry::db
