// The holder of the decrypted workspace database while the vault is unlocked.
//
// Each load puts the database in a memory database of its own name in SQLite's `memdb` VFS
// ("file:/kestry-<n>?vfs=memdb"). Every command opens its own connection to it by that name, as
// it would open the file; the memory database locks like a file, so a second writer waits out
// the busy timeout. The holder's own connection keeps the database alive between commands, and
// records which workspace (by its database file path) it serves. A later load for another file
// gets a new name, so it never overwrites the database a command is still using.
//
// The loader is db/vault_load.h; writing the encrypted image back and closing the holder are
// db/vault_persist.h.
//
// Thread-safety: callable from any thread. The holder lock guards the slot only and is held for
// a look-up, an open by name or a replacement; nothing else is taken while it is held.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// Whether the holder serves the database file of `workspace` (absent or empty: the configured
// one), and that workspace's folder is still there.
bool is_vault_holder_active(const std::optional<std::string>& workspace);

// A new connection to the held database, with the memory settings, while the holder serves
// `workspace`; nothing otherwise. The connection is opened under the holder lock, so it never
// creates a fresh empty database under the name of a holder dropped meanwhile.
std::optional<DbResult<Connection>> open_held_vault(const std::optional<std::string>& workspace);

// Drops the holder without persisting it; its database goes once the last command's
// connection to it closes.
void drop_vault_holder();
// The same, only when the holder serves the database file `.kestry/kestry.db` of `folder`.
void drop_vault_holder_of(const std::string& folder);

// For the loader and the persister.

struct HeldVault {
  std::optional<std::string> workspace;  // as the load was given it
  std::filesystem::path db_file;         // where its image is written
  Connection conn;                       // a connection of the caller's own
};

// A new connection to whatever the holder holds, or nothing without a holder.
std::optional<DbResult<HeldVault>> connect_to_held_vault();

// Whether the holder serves `db_file`.
bool vault_holder_serves(const std::filesystem::path& db_file);

// A name no load of this process has used.
std::string next_vault_memory_uri();

// A connection to the memory database `uri` with the settings of every vault connection.
DbResult<Connection> open_vault_memory(const std::string& uri);
DbStatus apply_vault_memory_settings(const Connection& conn);

// Makes `keeper` (a connection to `uri`) the holder for `db_file`; the previous holder's
// connection is closed.
void install_vault_holder(std::optional<std::string> workspace, std::filesystem::path db_file,
                          std::string uri, Connection keeper);

}  // namespace kestry::db
