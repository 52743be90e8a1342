// A page's tags as written in its text (page_tag_names.h): on every save the page's tag links
// are rebuilt from the text, and tags that do not exist yet are created without colour, parent
// or description. Tag rows are never deleted here, and links of tasks and events are untouched.
//
// Thread-safety: runs on the caller's connection under the caller's `workspace_write_lock`.
#pragma once

#include <string>
#include <string_view>

#include "db/connection.h"

namespace kestry::db {

// Replaces every `item_tags` row of the page (item type 'page'), links made by hand included,
// by links to the tags found in `content`; links that stay are not rewritten. A tag that exists
// in another letter case is linked as it is. Failures are ignored: a failed delete leaves the old
// links beside the new ones, a failed insert leaves the page's links missing until the next save.
void sync_page_tags(const Connection& conn, const std::string& page_id, std::string_view content);

}  // namespace kestry::db
