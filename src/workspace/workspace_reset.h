// Emptying the active workspace.
//
// Both commands empty `pages`, `pages_fts`, `tasks` (with their subtasks), `events`, `tags`
// (with every tag link), `item_tags` and `_note_shadows` in one transaction, and tell other
// devices with one operation recorded after the commit; calendars, page links, images,
// dictionaries, the profile and the sync bookkeeping stay. The reset also removes the user's
// files and folders from the workspace folder (every entry but "node_modules" and names
// starting with ".") and starts over with the Welcome page. Both persist the encrypted image
// at once.
//
// Thread-safety: main thread (command bodies); each takes `workspace_write_lock` itself.
#pragma once

#include "common/json.h"
#include "common/result.h"

namespace kestry::workspace {

// {"success": true}, or the text of a failure to open the database or to empty a table (then
// nothing is emptied and nothing recorded).
Result<Json> clear_database_pages();
Result<Json> reset_database();

}  // namespace kestry::workspace
