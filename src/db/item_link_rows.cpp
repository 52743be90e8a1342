/*
 * Keeps the links between items and pages in `item_pages`, keyed by item id and item type. Writes
 * bring page ids into one link form first, so that the same page isn't stored under several
 * spellings.
 */
#include "db/item_link_rows.h"

#include "common/unicode.h"
#include "db/page_id.h"
#include "db/query.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

constexpr const char* kInsertLink =
    "INSERT OR IGNORE INTO item_pages (item_id, item_type, page_id) VALUES (?1, ?2, ?3)";

}  // namespace

// Trimming has to come first, because a trailing blank would hide the suffix: " Plan.md " becomes
// "Plan".
std::string page_link_form(std::string_view page_id) {
  return strip_md_suffixes(trim_unicode_view(page_id));
}

DbStatus add_item_page_link(const Connection& conn, const std::string& item_id,
                            const std::string& item_type, const std::string& page_id) {
  const std::string link = page_link_form(page_id);
  // An id with nothing left after trimming and stripping is no error; nothing is written.
  if (link.empty()) return {};
  return execute_on_its_own(conn, kInsertLink, {item_id, item_type, link});
}

DbStatus remove_item_page_link(const Connection& conn, const std::string& item_id,
                               const std::string& item_type, const std::string& page_id) {
  // Matches the link form and the merely trimmed id, so removing "Plan.md" also deletes a row
  // stored with its suffix.
  return execute_on_its_own(conn,
                            "DELETE FROM item_pages WHERE item_id = ?1 AND item_type = ?2 AND "
                            "(page_id = ?3 OR page_id = ?4)",
                            {item_id, item_type, page_link_form(page_id), trim_unicode(page_id)});
}

DbStatus replace_item_page_links(const Connection& conn, const std::string& item_id,
                                 const std::string& item_type,
                                 const std::vector<std::string>& page_ids) {
  // Noted before the first statement, because a failure can make SQLite roll back the whole
  // transaction, and afterwards it would look as if none had been open.
  const bool in_transaction = conn.in_transaction();
  if (auto cleared =
          execute_on_its_own(conn, "DELETE FROM item_pages WHERE item_id = ?1 AND item_type = ?2",
                             {item_id, item_type});
      !cleared)
    return cleared;
  for (const std::string& page_id : page_ids) {
    const std::string link = page_link_form(page_id);
    if (link.empty()) continue;
    if (execute_on_its_own(conn, kInsertLink, {item_id, item_type, link})) continue;
    // A skipped entry is fine; a transaction SQLite ended with it is not.
    if (in_transaction) {
      // Without this check, the remaining inserts would run outside the caller's ended transaction
      // and commit one by one, although the earlier work was rolled back.
      if (auto open = transaction_still_open(conn); !open) return open;
    }
  }
  return {};
}

std::vector<std::string> list_item_page_ids(const Connection& conn, const std::string& item_id,
                                            const std::string& item_type) {
  return query_text_list(conn,
                         "SELECT page_id FROM item_pages WHERE item_id = ?1 AND item_type = ?2 "
                         "ORDER BY page_id ASC",
                         {item_id, item_type});
}

std::vector<std::pair<std::string, std::string>> list_task_page_links(const Connection& conn) {
  return query_list_skipping(conn,
                             "SELECT item_id, page_id FROM item_pages WHERE item_type = 'task'", {},
                             map_text_pair_row);
}

}  // namespace kestry::db
