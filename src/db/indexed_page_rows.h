// The rows the Markdown indexing pass gives files that have no page yet. It only ever adds:
// an id that has a row keeps it as it is.
//
// Thread-safety: run on the caller's connection, under the workspace write lock.
#pragma once

#include <optional>
#include <string>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

struct IndexedPageRow {
  std::string id;
  std::string title;
  std::string content;
  std::optional<std::string> parent_id;
  std::optional<std::string> cover_image;
  std::string cover_width;
};

// Whether a page row with `id` exists; a failing look-up counts as none.
bool indexed_page_exists(const Connection& conn, const std::string& id);

// Inserts the row unless its id has one; answers whether a row was added.
DbResult<bool> insert_indexed_page_row(const Connection& conn, const IndexedPageRow& row);

}  // namespace kestry::db
