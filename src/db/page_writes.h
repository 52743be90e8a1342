// Writing the row of one page: the new row, the saved content, the blank row filled from the
// page's file, the content alone, the change time, and clearing an id for a new page.
//
// Title and parent always come from the id (page_id.h). Thread-safety: run on the caller's
// connection, under `workspace_write_lock` and inside the caller's transaction where it has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// A row for a page that has none, both times now and no edits counted.
struct NewPageRow {
  std::string id;
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  bool is_favorite = false;
  bool opened = false;  // counts one opening, now
};

// Fails when a row has the id already.
DbResult<int64_t> insert_page_row(const Connection& conn, const NewPageRow& row);

// Leaves a row that has the id as it is (and answers 0 rows).
DbResult<int64_t> insert_page_row_if_missing(const Connection& conn, const NewPageRow& row);

// The row the Markdown indexing pass gives a file without a page: opened now but not counted,
// and a row that has the id kept as it is. Answers whether a row was added.
DbResult<bool> insert_indexed_page_row(const Connection& conn, const std::string& id,
                                       const std::string& content,
                                       const std::optional<std::string>& cover_image,
                                       const std::string& cover_width);

// The row as saved: content and covers replaced, change time now and one more edit counted; a
// new row starts at one edit. Counters, favourite flag and creation time of a row stay.
DbResult<int64_t> upsert_saved_page_row(const Connection& conn, const std::string& id,
                                        const std::string& content,
                                        const std::optional<std::string>& cover_image,
                                        const std::string& cover_width);

// Fills the row from the page's file, but only while its content is still `blank` (a save
// landing meanwhile wins); covers the row has stay.
DbResult<int64_t> fill_blank_page_row(const Connection& conn, const std::string& id,
                                      const std::string& blank, const std::string& content,
                                      const std::optional<std::string>& cover_image,
                                      const std::optional<std::string>& cover_width);

DbResult<int64_t> set_page_content(const Connection& conn, const std::string& id,
                                   const std::string& content);

// The change time becomes now.
DbResult<int64_t> touch_page_row(const Connection& conn, const std::string& id);

// Forgets that the id was renamed away and drops a stale row under it, so that a new page can
// take the id. Failures are ignored.
void clear_page_id_for_new_page(const Connection& conn, const std::string& id);

}  // namespace kestry::db
