// Loading a workspace's database into memory when its vault is unlocked.
//
// `kestry.db` holds an encrypted image (db/vault_image.h); it is decrypted where it lies in
// the buffer it was read into and written from there as the file of a new memory database,
// which becomes the holder's (db/vault_holder.h); the buffer is wiped. A plain
// legacy file is folded out of WAL mode, loaded the same way and written back sealed at once,
// with its blobs and op-logs (db/vault_file_sealing.h). A missing or empty file starts an
// empty database. Then the schema pass runs, and outside changes (other devices' op-logs and
// database copies) are taken in through the ingest (db/outside_changes.h).
//
//   if (auto loaded = load_vault_into_memory(workspace, key); !loaded) log(loaded.message());
//
// Errors: "Failed to read database file: <cause>", "Encrypted database file corrupted or too
// short", the cipher's "Decryption failed: ..." (a wrong key or a damaged image), SQLite's
// texts, the schema pass's. A failed load leaves the holder as it was.
//
// Thread-safety: callable from any thread. Loads run one at a time under the workspace write
// lock (taken unless the caller holds it), so two first opens never load one vault twice.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "common/secret.h"
#include "db/prepared_vault_memory.h"

namespace kestry::db {

// Succeeds at once when the holder already serves the workspace's database file, whatever the
// key. `prepared`, started before the key was derived, spares the load the filling of its memory
// (db/prepared_vault_memory.h); the outcome is the same without it.
Status load_vault_into_memory(const std::optional<std::string>& workspace,
                              const SecretBytes& master_key,
                              PreparedVaultMemory prepared = {});

}  // namespace kestry::db
