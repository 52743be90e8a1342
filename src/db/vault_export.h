// Turning the vault's database back into a plain `kestry.db` when the vault is switched off,
// with the workspace's sealed blob files and op-log frames rewritten plain as well.
//
// With the database held in memory, other devices' changes are taken in first, the files beside
// it are unsealed, and the held database is written out; without a holder, a sealed file on disk
// is opened with the active key in its place. Either way the plain file is put in place through
// `kestry.db.plain.tmp` and a rename, so a failure or a crash leaves the sealed image or the
// plain file, never a torn one. The holder is dropped only after a successful export; `-wal` and
// `-shm` are removed, and the next open runs the first-open steps again.
//
// The export fails, with the key envelopes still needed, when a sealed blob or op-log frame
// stays sealed: "Failed to unseal the workspace's files: <why>". Other errors: "Failed to
// serialize in-memory vault: <why>", "Failed to write plaintext DB temp file: <why>", "Failed to
// export plaintext DB: <why>" (the rename), "Cannot export encrypted vault to plaintext: vault is
// locked and MEK is unavailable", "Failed to read database file: <why>", "Encrypted database
// file corrupted or too short", the cipher's. A missing or already plain file is success.
//
// Thread-safety: callable from any thread; it holds the workspace write lock throughout, so no
// writer and no snapshot of the image runs meanwhile.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::db {

Status export_vault_plaintext(const std::optional<std::string>& workspace);

}  // namespace kestry::db
