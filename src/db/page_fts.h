// The full-text index of pages (`pages_fts`, FTS5 with the "porter unicode61" tokenizer), kept
// by hand: every writer of page content refreshes the page's row after its write.
//
// Thread-safety: `refresh_page_fts` runs on the caller's connection under the caller's lock;
// `search_pages_fts` opens its own connection and takes no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// Removes the index rows of the page `id` (through the index on the id column).
void delete_page_fts_row(const Connection& conn, const std::string& id);

// Replaces the page's index row: its title from the `pages` row (the last segment of the id
// when the row gives none) and its content as `strip_page_text_for_index` leaves it. Failures
// are ignored; the row may be missing or stale until the page's next refresh.
void refresh_page_fts(const Connection& conn, const std::string& id, std::string_view content);

// The same two answering a failure, for the applies of remote entries, whose step must stop at
// a transient one: a lasting failure of the title read or of the removal goes unanswered, as
// above.
DbStatus delete_page_fts_row_checked(const Connection& conn, const std::string& id);
DbStatus refresh_page_fts_checked(const Connection& conn, const std::string& id,
                                  std::string_view content);

struct SearchHit {
  std::string id;
  std::string snippet;
  bool operator==(const SearchHit&) const = default;
};

// Up to `limit` pages for `query`. Double quotes, "'" and "*" are removed and the rest trimmed
// (nothing left: no hits, no query run); the index is asked for the rest as one phrase whose
// last token is a prefix, with snippets of up to 24 tokens from the content. When that finds
// nothing, pages whose id, title or content contains the text are listed with the start of
// their raw content (up to 180 bytes, whole characters, then "..."). Every failure gives fewer
// or no hits.
std::vector<SearchHit> search_pages_fts(const std::optional<std::string>& workspace,
                                        std::string_view query, uint32_t limit);
// The same on an open connection, for callers that read several things at once.
std::vector<SearchHit> search_pages_fts(const Connection& conn, std::string_view query,
                                        uint32_t limit);

// The fallback's preview: `content` itself when it is at most 180 bytes, else its longest
// prefix of at most 180 bytes that ends on a character boundary, followed by "...".
std::string fallback_snippet(std::string_view content);

}  // namespace kestry::db
