// What the database needs of the vault: whether a workspace is under a vault, and a copy of
// the active master key.
//
// Until the vault installs its own implementation the answer is "no vault": never set up, no
// key. The vault counts as set up when its metadata holds a password envelope, or a biometric
// or passkey envelope that is enabled; missing or unreadable metadata means not set up.
//
// Thread-safety: callable from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/secret.h"

namespace kestry::db {

class VaultAccess {
 public:
  virtual ~VaultAccess() = default;
  // `workspace` as the caller got it: absent or blank reads the application data directory's
  // metadata, never the configured workspace's.
  virtual bool is_vault_set_up(const std::optional<std::string>& workspace) = 0;
  // Absent while the vault is locked or not set up. The copy zeroes itself when dropped.
  virtual std::optional<SecretBytes> active_master_key() = 0;
};

bool is_vault_set_up(const std::optional<std::string>& workspace);
std::optional<SecretBytes> get_active_master_key();

// nullptr puts "no vault" back.
void install_vault_access(std::shared_ptr<VaultAccess> implementation);

}  // namespace kestry::db
