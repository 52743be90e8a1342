// Keeping the encrypted database image in step with the vault's memory database, and letting go
// of it.
//
// Writers call `mark_vault_dirty` after a change; one persister thread of the process writes the
// image (db/vault_snapshot.h) soon after. It clears the dirty flag before it writes, so that a
// burst of writes gives one or two images, and sets it again when the write fails, so that the
// next mark retries. The persister takes the workspace write lock before the persist lock, so
// it never serialises a transaction another connection has not committed.
//
//   db::WorkspaceWriteLock lock;
//   ... write on a connection from open_workspace_db ...
//   db::mark_vault_dirty();
//
// Thread-safety: callable from any thread. Lock order: the workspace write lock, the persist
// lock, the holder lock; the persister thread takes them in that order too.
#pragma once

#include "common/result.h"

namespace kestry::db {

// Asks for the encrypted image to be written soon; returns at once.
void mark_vault_dirty();

// Writes the encrypted image now when one is held (taking the write lock unless the caller
// holds it). A failure leaves the image dirty.
Status persist_vault_now();

// Persists the held database, then drops the holder: a vault that is locked, a window that
// closes, the end of the process. The holder goes even when the persist fails. Never fails.
void close_vault_holder();

// Detaches the current workspace database when a workspace is left or found missing: the
// holder is closed (persisted unless its folder has gone), the active master key is cleared,
// and the configured workspace's plain database file, when there is one, gets an incremental
// vacuum. Never fails.
void release_workspace_db();

// Ends the persister thread once it has written what is pending; a later mark starts it again.
// Called at shut-down after the last persist.
void stop_vault_persister();

// Tests: waits until the persister has nothing left to do; whether changes await an image.
void wait_for_vault_persister();
bool is_vault_dirty();

}  // namespace kestry::db
