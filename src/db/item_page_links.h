// The page links of tasks and events back-filled from their own `page_id`: every task or event
// whose page id holds a non-blank text has the matching `item_pages` row after a schema pass.
//
// Whatever can leave an item without that row (a new or changed task or event, a link deleted
// or changed) is noted in `_unlinked_items` by triggers, so a pass looks only at those items;
// a pass that finds the record incomplete (an older database, a rebuilt table) looks at every
// task and event once.
#pragma once

#include "db/connection.h"

namespace kestry::db {

// Creates the record and its triggers where missing, on tables that exist. Answers whether the
// record was whole before.
bool ensure_unlinked_item_record(const Connection& conn);

// Adds the missing links of the recorded items (of every item when `every_item`) and empties
// the record; failures are ignored (the record then stays for the next pass).
void link_items_to_pages(const Connection& conn, bool every_item);

}  // namespace kestry::db
