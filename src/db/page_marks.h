// The local bookkeeping on page rows: how often a page is opened and which pages are
// favourites. Neither is synced.
//
// Thread-safety: run on the caller's connection, under `workspace_write_lock`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// One more opening of the page, now; answers the rows changed (0 without a row).
DbResult<int64_t> count_page_opening(const Connection& conn, const std::string& id);

// Answers the rows changed (0 without a row).
DbResult<int64_t> set_page_favorite_flag(const Connection& conn, const std::string& id,
                                         bool is_favorite);

// In one transaction: the pages `ids` become the favourites and no others. An id without a
// row is passed over.
DbStatus replace_page_favorites(const Connection& conn, const std::vector<std::string>& ids);

}  // namespace kestry::db
