// The first merge base of every page for the sync subsystem.
#pragma once

#include "db/connection.h"

namespace kestry::db {

// Every page gets a `_note_shadows` row for its current content under the content's hash,
// with the timestamp "000000000000-0000-init", which orders before every real one. A page
// that already has a shadow with that hash keeps it. Failures are ignored.
void seed_note_shadows(const Connection& conn);

}  // namespace kestry::db
