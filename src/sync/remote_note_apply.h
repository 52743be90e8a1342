// The remote operations that change notes themselves: an edit, which finds the note wherever it
// has moved to, fast-forwards, keeps the local version or merges; and a move of a note or folder,
// which merges two notes when it lands on one.
//
// Both run inside the entry's savepoint that `apply_remote_op` opened, through its `db::ApplyStep`,
// after the clock has received the entry's stamp; the caller marks the entry applied when the
// step has not stopped. Page ids have passed the path guard before these are called. What an
// entry changed joins the report only when its step went through. A merge that meets a
// conflict leaves a conflict record: an edit's under its entry, a move's under the path and the
// two texts. The paths a folder's move carries are those below it by exact prefix. A move onto
// a path that has pages below it is skipped, as a local move refuses it. The Markdown
// mirror follows after the pass has committed (sync/remote_note_mirror.h).
//
// Thread-safety: on the apply's thread and connection, under the workspace write lock.
#pragma once

#include <string>

#include "db/apply_step.h"
#include "db/outside_changes.h"
#include "db/workspace_op.h"
#include "sync/oplog_entry.h"

namespace kestry::sync {

void apply_remote_upsert_note(db::ApplyStep& step, const OpLogEntry& entry,
                              const db::UpsertNoteOp& op, db::SyncApplyReport& report);

void apply_remote_rename_op(db::ApplyStep& step, const OpLogEntry& entry,
                            const db::RenameNoteOrFolderOp& op, db::SyncApplyReport& report);

// Moves exactly one path (its merge bases, tasks and events, and the page, merging it into a
// page already at `new_path`). A merge that meets a conflict leaves a conflict record, under an
// id of the path and the two texts, naming `remote_device_id` as the moving device.
void apply_remote_rename(db::ApplyStep& step, const std::string& old_path,
                         const std::string& new_path, const std::string& hlc,
                         db::SyncApplyReport& report, const std::string& remote_device_id = {});

}  // namespace kestry::sync
