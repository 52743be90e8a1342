// Row readers of a page's stored content and of the full page row a rename carries over, and
// the questions asked of the page rows as a whole.
//
// Thread-safety: run on the caller's connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/row.h"

namespace kestry::db {

// JSON keys: content, coverImage, coverWidth, lastAccessedAt (absent values as null).
struct PageContent {
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  std::optional<std::string> last_accessed_at;

  bool operator==(const PageContent&) const = default;
};

Json to_json(const PageContent& page);

inline constexpr const char* kPageContentQuery =
    "SELECT content, cover_image, cover_width, last_accessed_at FROM pages WHERE id = ? LIMIT 1";

// Columns of kPageContentQuery; a NULL content fails the row.
PageContent read_page_content_row(Row& row);

// The stored page, "Query returned no rows", or another database error.
DbResult<PageContent> query_page_content_row(const Connection& conn, const std::string& id);

// Everything of a page row that moves with it when it is renamed.
struct PageFullRow {
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  int64_t access_count = 0;
  std::optional<std::string> last_accessed_at;
  int64_t edit_count = 0;
  int64_t is_favorite = 0;  // kept as stored, not turned into a boolean

  bool operator==(const PageFullRow&) const = default;
};

inline constexpr const char* kPageFullRowQuery =
    "SELECT content, cover_image, cover_width, COALESCE(access_count, 0), last_accessed_at, "
    "COALESCE(edit_count, 0), COALESCE(is_favorite, 0) FROM pages WHERE id = ?1 LIMIT 1";

PageFullRow read_page_full_row(Row& row);

// The row, "Query returned no rows", or another database error.
DbResult<PageFullRow> query_page_full_row(const Connection& conn, const std::string& id);

// Whether a row has the id; a failing query counts as "no".
bool page_row_exists(const Connection& conn, const std::string& id);

// Whether a page lies strictly below `id` (matched by exact prefix); "Query returned no rows"
// when none does, or another database error.
DbStatus query_pages_below(const Connection& conn, const std::string& id);

// Every page id, rows that cannot be read left out; nothing when the query fails.
std::vector<std::string> list_page_ids(const Connection& conn);

}  // namespace kestry::db
