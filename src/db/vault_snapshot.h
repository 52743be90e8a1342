// Writing the held vault database to disk as an encrypted image.
//
// Outside changes are taken in first, then the database is serialised, sealed under the active
// master key and put in place of `kestry.db` through `kestry.tmp.<pid>` beside it (flushed,
// renamed, the folder flushed), so a reader or a crash sees the old image or the new one. The
// serialised plaintext is wiped before it is freed. The `-wal` and `-shm` files a plain
// database left beside it are removed.
//
// Errors: "Workspace directory or .kestry does not exist on disk" (the holder stays: a folder
// that is briefly away keeps what it holds), "Kestry vault is locked. Authentication
// required." (a holder but no key: nothing can be sealed), "Failed to serialize in-memory
// database: ...", the cipher's, "Failed to open temp file for vault persistence: ...", "Failed
// to write ciphertext to temp file: ...", "Failed to flush temp file to disk: ...", "Atomic
// file replace failed: ...", "Failed to flush the database folder to disk: ...". On every
// failure the old `kestry.db` is whole.
//
// Thread-safety: the caller holds the workspace write lock (no writer is in the middle of a
// transaction) and the persist lock (one snapshot at a time): see db/vault_persist.h.
#pragma once

#include <cstdint>

#include "common/result.h"

namespace kestry::db {

// Success without a write when nothing is held.
Status write_vault_snapshot();

// How many images this process has written (tests count snapshots with it).
std::uint64_t vault_snapshots_written();

}  // namespace kestry::db
