// The Markdown mirror after other devices' note edits and moves: the files follow the rows.
//
// The applies run inside an entry's savepoint and may still roll back, while a mirror file
// never runs ahead of its row; so the mirror follows once the pass has committed, from what the
// pass's report lists. A moved note's file (and a moved folder's directory) is moved when the
// target has none, and dropped when a note there took it in by a merge; every written note's
// file is then rewritten from its row where its text differs. Nothing happens while mirroring
// is off. Failures leave a file as it was: the row stays the source of truth.
//
//   auto report = replay...;            // committed
//   mirror_remote_note_changes(root, conn, report);
//
// Thread-safety: under the workspace write lock, after the commit, on the pass's connection.
#pragma once

#include <string>

#include "db/connection.h"
#include "db/outside_changes.h"

namespace kestry::sync {

void mirror_remote_note_changes(const std::string& root, const db::Connection& conn,
                                const db::SyncApplyReport& report);

}  // namespace kestry::sync
