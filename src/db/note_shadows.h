// The merge bases of pages for the sync subsystem.
#pragma once

#include <string>

#include "db/connection.h"

namespace kestry::db {

// Every page gets a `_note_shadows` row for its current content under the content's hash,
// with the timestamp "000000000000-0000-init", which orders before every real one. A page
// that already has a shadow with that hash keeps it. Failures are ignored.
void seed_note_shadows(const Connection& conn);

// Before a save replaces a page's stored content: that content becomes the page's merge base
// under `base_hash`, with the timestamp "000000000000-0000-prev", unless the page has a shadow
// with that hash. Failures are ignored.
void seed_note_shadow(const Connection& conn, const std::string& id, const std::string& base_hash,
                      const std::string& base_content);

}  // namespace kestry::db
