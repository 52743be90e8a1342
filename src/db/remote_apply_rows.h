// The statements of applying another device's operations other than note edits and moves: the
// last-writer-wins state, folders, deletes of a path and everything below it, tasks, events,
// images, dictionaries and the clearing of the pages. Each runs through the entry's
// `ApplyStep`, so that a transient failure stops the entry and a lasting one is dropped.
//
// Paths below a folder are matched by their exact prefix (db/sync_bookkeeping.h), never LIKE.
//
// Thread-safety: on the apply's connection, under `workspace_write_lock`, inside the entry's
// savepoint.
#pragma once

#include <optional>
#include <string>

#include "db/apply_step.h"
#include "db/sync_bookkeeping.h"
#include "db/workspace_op.h"

namespace kestry::db {

// The entity's state row; nothing without one or when the read failed.
std::optional<EntitySyncState> read_remote_state(ApplyStep& step, const std::string& type,
                                                 const std::string& id);
void write_remote_state(ApplyStep& step, const std::string& type, const std::string& id,
                        const std::string& hlc, bool deleted);
void mark_remote_applied(ApplyStep& step, const std::string& device_id, std::uint64_t seq,
                         const std::string& hlc);

// The stamp of the latest clearing of the pages this database applied or made; nothing when
// none is recorded.
std::optional<std::string> read_pages_cleared_hlc(ApplyStep& step);

bool remote_page_exists(ApplyStep& step, const std::string& id);

void upsert_remote_folder(ApplyStep& step, const std::string& path, const std::string& title,
                          const std::optional<std::string>& parent, const std::string& hlc);
// The page at `path` and every page below it, their search rows, merge bases, tasks and events,
// but for the pages whose state is newer than `hlc` when `spare_newer`; the path's state becomes
// a tombstone.
void delete_remote_path(ApplyStep& step, const std::string& path, const std::string& hlc,
                        bool spare_newer = true);
// Whether `path` or a folder above it was deleted after `hlc`: a write stamped before such a
// delete stays away, as on the devices that applied it before the delete.
bool remote_deleted_after(ApplyStep& step, const std::string& path, const std::string& hlc);
// Whether a version of the note at `path` or of one below it is stamped after `hlc`.
bool remote_version_after(ApplyStep& step, const std::string& path, const std::string& hlc);

void upsert_remote_task(ApplyStep& step, const UpsertTaskOp& op,
                        const std::optional<std::string>& page, const std::string& hlc);
void delete_remote_task(ApplyStep& step, const std::string& id, const std::string& hlc);
void upsert_remote_event(ApplyStep& step, const UpsertEventOp& op, const std::string& date,
                         const std::optional<std::string>& page, const std::string& hlc);
void delete_remote_event(ApplyStep& step, const std::string& id, const std::string& hlc);
void save_remote_image(ApplyStep& step, const SaveImageOp& op, const std::string& workspace,
                       const std::string& hlc);
void delete_remote_image(ApplyStep& step, const std::string& id, const std::string& hlc);
void import_remote_dictionary(ApplyStep& step, const ImportDictionaryOp& op,
                              const std::string& workspace, const std::string& hlc);
void delete_remote_dictionary(ApplyStep& step, const std::string& id, const std::string& hlc);

// Clears pages, search rows, tasks, events, tags and tag links and merge bases, except what
// changed after `hlc` (a state row newer than it); rows without state count as older. Records
// `hlc` as the latest clearing, so that an older change arriving later stays out.
void clear_remote_pages(ApplyStep& step, const std::string& hlc);

}  // namespace kestry::db
