#include "sync/remote_note_apply.h"

namespace kestry::sync {

// Placeholders until the note applies land.
void apply_remote_upsert_note(db::ApplyStep&, const OpLogEntry&, const db::UpsertNoteOp&,
                              db::SyncApplyReport&) {}

void apply_remote_rename_op(db::ApplyStep&, const OpLogEntry&, const db::RenameNoteOrFolderOp&,
                            db::SyncApplyReport&) {}

void apply_remote_rename(db::ApplyStep&, const std::string&, const std::string&,
                         const std::string&, db::SyncApplyReport&) {}

}  // namespace kestry::sync
