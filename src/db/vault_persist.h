// Keeping the encrypted database image in step with the in-memory vault database, and letting
// go of a workspace's database.
//
// Until the vault's in-memory holder persists images, nothing is ever held in memory, so the
// dirty mark and the immediate persist have nothing to write: the first does nothing, the
// second succeeds at once.
//
// Thread-safety: callable from any thread. Writers call `mark_vault_dirty` while they hold
// `workspace_write_lock`; `release_workspace_db` takes no lock of its own beyond the holder's.
#pragma once

#include "common/result.h"

namespace kestry::db {

// Asks for the encrypted image to be written soon, after a successful write.
void mark_vault_dirty();

// Writes the encrypted image now when one is held.
Status persist_vault_now();

// Detaches the current workspace database: the in-memory vault copy is dropped without being
// persisted, and the configured workspace's plain database file, when there is one, gets an
// incremental vacuum. Called before a workspace is left and when its folder is found missing.
// Never fails.
void release_workspace_db();

}  // namespace kestry::db
