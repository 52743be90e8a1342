// The record of pages whose tag links and full-text row a save left to be written after its
// commit (page_indexer.h): `_unindexed_pages`. The save writes its row here in its own
// transaction, so a crash before those rows are written leaves the record for the next start.
//
// Each row carries a token drawn by the save that left it: a newer save of the page draws
// another (or, when it writes those rows itself, removes the row), and work begun for the
// older one sees that it is superseded.
//
// Thread-safety: runs on the caller's connection; writes under the caller's write lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

struct UnindexedPage {
  std::string page_id;
  int64_t token = 0;
};

// The schema pass: creates the record where missing.
DbStatus ensure_unindexed_page_record(const Connection& conn);

// In a save's transaction: the page's rows are left for later, under a new token.
DbStatus mark_page_unindexed(const Connection& conn, const std::string& page_id);
// In a save's transaction that writes the page's rows itself. Failures are ignored: the
// indexer then writes them once more from the page's text, which gives the same rows.
void clear_unindexed_page(const Connection& conn, const std::string& page_id);

// Whether any page waits; a read of the record's first row.
bool any_unindexed_pages(const Connection& conn);
// One page that waits, if any.
DbResult<std::optional<UnindexedPage>> next_unindexed_page(const Connection& conn);
// Whether the record still holds the page under the same token.
DbResult<bool> still_unindexed(const Connection& conn, const UnindexedPage& page);
// Removes the page's row once its rows are written, unless a newer save replaced it.
DbStatus finish_unindexed_page(const Connection& conn, const UnindexedPage& page);

}  // namespace kestry::db
