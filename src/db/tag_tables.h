// The `tags` and `item_tags` tables, and the upgrade of older files to their present layout.
//
// A page can carry hundreds of thousands of distinct tags, each a tag row and a link written by
// its save, so the layout keeps what each write maintains to what the readers use: `tags` is
// keyed by its id alone (no row number beside it, no index repeating the key), its parent index
// holds only tags that have a parent, and the item lookup index holds the tag id too, so a
// page's links are read from it alone. `item_tags` keeps its row numbers: the task and event
// lists read their tag ids in the order they were linked.
//
// Thread-safety: runs on the caller's connection and thread, inside the schema pass.
#pragma once

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// Creates both tables when missing and brings older ones to the present layout. A rebuild that
// fails (or a file that holds a tag without an id, which the keyed table cannot take) leaves
// the older layout in place: every statement works on either. Only a failure to create a
// missing table ends the pass.
DbStatus ensure_tag_tables(const Connection& conn);

}  // namespace kestry::db
