// The two records sync hands to the front end, as JSON with their keys in a fixed order and
// every key present: the report of a sync pass and one open conflict.
//
// Thread-safety: pure.
#pragma once

#include "common/json.h"
#include "db/conflict_rows.h"
#include "db/outside_changes.h"

namespace kestry::sync {

// {opsApplied, modifiedNotes, renamedNotes ([old, new] pairs), treeChanged,
//  tasksOrEventsChanged, conflictsRecorded}
Json to_json(const db::SyncApplyReport& report);

// {id, relativePath, localContent, remoteContent, baseContent, remoteDeviceId, createdHlc,
//  resolved}
Json to_json(const db::DocumentConflict& conflict);

}  // namespace kestry::sync
