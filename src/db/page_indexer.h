// A page's tag links (page_tags.h) and full-text row (page_fts.h) written after its save's
// commit, for pages of more distinct tags than any page written by hand: a page filled with
// hundreds of thousands of them would otherwise hold its save for seconds. The save records the
// page (unindexed_pages.h) in its own transaction; the indexer, one thread of the process woken
// by such a save and by the first open of a database that still records some, writes those
// rows from the page's text as it is stored when the work begins.
//
// It takes the workspace write lock like every other writer, but for one part at a time (the
// full-text row, then `kTagRowsPerPart` rows of tags and links at a time, each a fraction of a
// second), each part its own immediate transaction that first checks the page still waits
// under the same token: a save that comes meanwhile waits for one part at most, and a newer
// save of the page supersedes the work, which then starts over from the newer text. The
// record's row goes in the transaction of the last part, so a crash at any point leaves the
// work to the next start; starting over gives the rows one rebuild gives. A database kept busy
// by another connection (a checkpoint of a large log, another process) is tried again a second
// later; any other failure leaves the work recorded for the next start.
//
//   const bool later = db::index_page_or_leave_it(conn, id, content);  // in the transaction
//   ... commit ...
//   if (later) db::index_unindexed_pages(workspace);
//
// Thread-safety: callable from any thread; `index_page_or_leave_it` runs on the caller's
// connection under the caller's write lock. The indexer's thread never holds its own mutex
// while it waits for the write lock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace kestry::db {

// A page of more distinct tags leaves its rows to the indexer.
inline constexpr std::size_t kMostTagsIndexedInASave = 10000;
inline constexpr std::size_t kTagRowsPerPart = 20000;

// In a save's transaction, after the page's row is written: rebuilds the page's tag links and
// its full-text row from `content`, or, for a page of more than `kMostTagsIndexedInASave`
// distinct tags, records the page as unindexed; answers whether it did the latter. A record
// that cannot be written makes the rows be written now.
bool index_page_or_leave_it(const Connection& conn, const std::string& page_id,
                            std::string_view content);

// Asks for the unindexed pages of `workspace` (absent or empty: the configured one) to be
// indexed; returns at once.
void index_unindexed_pages(const std::optional<std::string>& workspace);

// The first open of a database: wakes the indexer when the record holds a page. Reads the
// record's first row, nothing more.
void resume_unindexed_pages(const Connection& conn, const std::optional<std::string>& workspace);

// Ends the indexer after the part it is writing; what is left stays recorded for the next
// start. A later request starts it again.
void stop_page_indexer();

// Tests: waits until the indexer has nothing left to do.
void wait_for_page_indexer();

}  // namespace kestry::db
