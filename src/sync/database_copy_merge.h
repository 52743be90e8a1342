// Bringing into the live database what another copy of it knows: the copy's merge bases, its
// rename chains and its notes. Note by note the live text is kept, the copy's taken, or the two
// merged against their newest common base (see merger.h); the copy is only read.
//
// Where a merge meets a stretch both sides changed, the merged text is written and both texts are
// kept in a conflict record (local = live, remote = the copy, remote device "database copy"),
// keyed by the note and the two texts, so merging the same copy again writes no second record.
//
// Writes are made one by one, as the copy may hold many notes; a write that fails is passed over
// and the merge goes on, while a transient failure (busy, disk full, I/O) stops it. Either way
// the outcome says the merge did not go through whole, so the caller keeps the copy and a later
// ingest merges it again; merging the same copy twice changes nothing the first merge wrote.
//
// Thread-safety: on the caller's connections, under the workspace write lock.
#pragma once

#include <cstdint>

#include "db/connection.h"

namespace kestry::sync {

struct CopyMergeOutcome {
  std::uint64_t changed = 0;  // notes inserted plus notes whose content was replaced
  bool whole = true;          // every write succeeded
  bool operator==(const CopyMergeOutcome&) const = default;
};

CopyMergeOutcome merge_database_copy(const db::Connection& live, const db::Connection& copy);

}  // namespace kestry::sync
