/*
 * Keeps one index row per page by deleting and reinserting it, and answers searches from that
 * index first and from the page rows second. The checked functions do the work and report
 * failures; their plain counterparts drop the result. A search cleans the query, asks the index
 * for a phrase, and turns to a substring scan of `pages` when the list comes back empty.
 */
#include "db/page_fts.h"

#include "common/unicode.h"
#include "db/apply_step.h"
#include "db/page_id.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "format/index_text.h"

namespace kestry::db {
namespace {

constexpr std::size_t kFallbackPreviewBytes = 180;

constexpr const char* kFtsSearch =
    "SELECT id, snippet(pages_fts, 2, '', '', '...', 24)\n"
    "         FROM pages_fts\n"
    "         WHERE pages_fts MATCH ?\n"
    "         LIMIT ?";

constexpr const char* kSubstringSearch =
    "SELECT id, content FROM pages WHERE (id LIKE ? OR title LIKE ? OR content LIKE ?) LIMIT ?";

std::string clean_query(std::string_view query) {
  std::string kept;
  kept.reserve(query.size());
  for (char c : query) {
    // The search wraps the text in double quotes and adds its own "*", so a quote left inside
    // would end the FTS5 phrase early.
    if (c != '"' && c != '\'' && c != '*') kept.push_back(c);
  }
  return trim_unicode(kept);
}

// In UTF-8 each byte after a character's first has the bits 10xxxxxx, which the mask 0xC0
// isolates.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

DbStatus delete_page_fts_row_checked(const Connection& conn, const std::string& id) {
  // The rows are found through the content table's id index; should that table ever be
  // missing, the plain statement finds them by reading every row.
  auto deleted = conn.execute(
      "DELETE FROM pages_fts WHERE rowid IN (SELECT id FROM pages_fts_content WHERE c0 = ?1)",
      {id});
  // A delete that matches no row counts as success too, so the slower statement runs only after a
  // failure.
  if (deleted) return {};
  // A transient failure would most likely have ended the transaction: nothing more may run.
  if (is_transient_failure(deleted.error())) return deleted.error();
  return status_of(conn.execute("DELETE FROM pages_fts WHERE id = ?", {id}));
}

void delete_page_fts_row(const Connection& conn, const std::string& id) {
  (void)delete_page_fts_row_checked(conn, id);
}

DbStatus refresh_page_fts_checked(const Connection& conn, const std::string& id,
                                  std::string_view content) {
  const std::string plain = format::strip_page_text_for_index(content);
  auto title = query_row_first_text(conn, "SELECT title FROM pages WHERE id = ?", {id});
  if (!title && !title.error().is_no_rows() && is_transient_failure(title.error()))
    return title.error();
  // A page without a readable title is indexed under its last id segment: "Work/Plan" gives
  // "Plan".
  const std::string shown = title ? *title : page_title_of(id);
  if (auto deleted = delete_page_fts_row_checked(conn, id);
      !deleted && is_transient_failure(deleted.error()))
    return deleted;
  // An FTS5 table enforces no uniqueness on `id`, so inserting without the delete above would
  // leave the page listed twice.
  return status_of(conn.execute("INSERT INTO pages_fts (id, title, content) VALUES (?, ?, ?)",
                                {id, shown, plain}));
}

void refresh_page_fts(const Connection& conn, const std::string& id, std::string_view content) {
  (void)refresh_page_fts_checked(conn, id, content);
}

std::string fallback_snippet(std::string_view content) {
  if (content.size() <= kFallbackPreviewBytes) return std::string(content);
  // `content[end]` is the first byte to be dropped, and it exists because the size is above 180.
  // With a three-byte character at bytes 179 to 181, byte 180 is a continuation, so `end` steps
  // back to 179 and the whole character is left out.
  std::size_t end = kFallbackPreviewBytes;
  while (end > 0 && is_continuation_byte(content[end])) --end;
  return std::string(content.substr(0, end)) + "...";
}

std::vector<SearchHit> search_pages_fts(const std::optional<std::string>& workspace,
                                        std::string_view query, uint32_t limit) {
  auto conn = open_workspace_db(workspace);
  if (!conn) return {};
  return search_pages_fts(*conn, query, limit);
}

std::vector<SearchHit> search_pages_fts(const Connection& conn, std::string_view query,
                                        uint32_t limit) {
  const std::string cleaned = clean_query(query);
  if (cleaned.empty()) return {};

  const auto as_hit = [](Row& row) {
    SearchHit hit;
    hit.id = row.text(0);
    hit.snippet = row.text(1);
    return hit;
  };
  // The query `road map` becomes `"road map"*`: the two words in sequence, the last one free to
  // continue, as in "road maps".
  auto hits = query_list_skipping(conn, kFtsSearch,
                                  {"\"" + cleaned + "\"*", static_cast<int64_t>(limit)}, as_hit);
  if (!hits.empty()) return hits;

  // The index matches tokens from their beginning, so "ote" inside "note" can be found only by
  // this scan.
  const std::string pattern = "%" + cleaned + "%";
  return query_list_skipping(conn, kSubstringSearch,
                             {pattern, pattern, pattern, static_cast<int64_t>(limit)},
                             [](Row& row) {
                               SearchHit hit;
                               hit.id = row.text(0);
                               hit.snippet = fallback_snippet(row.text(1));
                               return hit;
                             });
}

}  // namespace kestry::db
