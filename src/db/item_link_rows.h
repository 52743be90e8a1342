// The page links of tasks and events (`item_pages`): an item belongs to the scope of every page
// it is linked to, besides its own page.
//
// Page ids are stored in link form: white space trimmed at both ends, then every trailing
// ".md" removed; a link form that is empty is never stored. Writers that run inside a
// transaction put each statement in a savepoint, so a failing one undoes only itself.
//
// Thread-safety: runs on the caller's connection; writers hold `workspace_write_lock`.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

std::string page_link_form(std::string_view page_id);

// Stores nothing for an empty link form; a link that exists stays as it is.
DbStatus add_item_page_link(const Connection& conn, const std::string& item_id,
                            const std::string& item_type, const std::string& page_id);
// Removes the link stored in link form and the one stored with only the white space trimmed.
DbStatus remove_item_page_link(const Connection& conn, const std::string& item_id,
                               const std::string& item_type, const std::string& page_id);
// Every link of the item, then one per entry; an entry whose insert fails is skipped. Only the
// delete's failure (or a transaction SQLite ended) is an error.
DbStatus replace_item_page_links(const Connection& conn, const std::string& item_id,
                                 const std::string& item_type,
                                 const std::vector<std::string>& page_ids);
// Ascending by bytes; never fails (a failure gives fewer or no ids).
std::vector<std::string> list_item_page_ids(const Connection& conn, const std::string& item_id,
                                            const std::string& item_type);
// (task id, page id) of every task link, in the database's order.
std::vector<std::pair<std::string, std::string>> list_task_page_links(const Connection& conn);

}  // namespace kestry::db
