// The holder of the decrypted workspace database in shared memory while the vault is unlocked.
//
// The database layer only asks whether the holder serves a workspace, asks it to load a vault
// with a key, and drops it when a workspace folder has gone. Until the holder is built the
// answer is "inactive": it serves nothing, a load fails and a drop does nothing.
//
// Thread-safety: callable from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::db {

// The shared in-memory database that every connection reaches while the holder serves it.
inline constexpr const char* kVaultMemoryUri = "file:kestry_vault_mem?mode=memory&cache=shared";

class VaultHolder {
 public:
  virtual ~VaultHolder() = default;
  virtual bool is_active(const std::optional<std::string>& workspace) = 0;
  virtual Status load_into_memory(const std::optional<std::string>& workspace,
                                  const SecretBytes& master_key) = 0;
  // Drops the holder without persisting it.
  virtual void drop() = 0;
};

bool is_vault_holder_active(const std::optional<std::string>& workspace);
Status load_vault_into_memory(const std::optional<std::string>& workspace,
                              const SecretBytes& master_key);
void drop_vault_holder();

// nullptr puts the inactive holder back.
void install_vault_holder(std::shared_ptr<VaultHolder> implementation);

}  // namespace kestry::db
