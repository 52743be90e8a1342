// The vault's active master key: the one cell the database (to open a sealed workspace file)
// and the workspace's files (the blob store seals and opens images with it) read, and the vault
// fills.
//
// The vault owns the key; readers only ask for a copy when they seal or open something. Until
// the vault installs its cell the answer is "no key": no vault is set up, or it is locked, and
// files are written and read in plain form. Each caller gets its own copy in a self-wiping
// buffer and drops it when its operation ends.
//
// Thread-safety: callable from any thread; an implementation replaced meanwhile stays alive for
// the question it is answering, so it must itself be safe to call from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/secret.h"

namespace kestry::db {

class MasterKeyCell {
 public:
  virtual ~MasterKeyCell() = default;
  // A copy of the 32-byte master key while a vault is set up and unlocked, else nothing.
  virtual std::optional<SecretBytes> active_key() = 0;
  // Wipes and empties the cell: the vault is locked afterwards.
  virtual void clear() {}
};

// A copy of the active master key, or nothing.
std::optional<SecretBytes> get_active_master_key();

// Wipes the active master key, when one is held.
void clear_active_master_key();

// A vault is set up for the workspace (db/vault_setup.h) and no master key is held.
bool is_vault_locked(const std::string& workspace);

// nullptr puts "no key" back.
void install_master_key_cell(std::shared_ptr<MasterKeyCell> implementation);

}  // namespace kestry::db
