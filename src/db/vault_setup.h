// Whether a workspace is under a vault: what the database asks of the vault's metadata before
// it opens a file that may be sealed.
//
// The vault counts as set up when its metadata holds a password envelope, or a biometric or
// passkey envelope that is enabled; missing or unreadable metadata means not set up. Until the
// vault installs its own answer it is "no vault". The active key itself comes from the one key
// cell the vault fills (db/master_key_cell.h).
//
// Thread-safety: callable from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestry::db {

class VaultSetup {
 public:
  virtual ~VaultSetup() = default;
  // `workspace` as the caller got it: absent or blank reads the application data directory's
  // metadata, never the configured workspace's.
  virtual bool is_set_up(const std::optional<std::string>& workspace) = 0;
  // Set up, or its metadata is there but cannot be read: what a writer of plain files (asset
  // copies, Markdown mirrors) must assume, since a damaged record may still guard a vault.
  virtual bool may_be_set_up(const std::optional<std::string>& workspace) {
    return is_set_up(workspace);
  }
};

bool is_vault_set_up(const std::optional<std::string>& workspace);
bool may_vault_be_set_up(const std::optional<std::string>& workspace);

// nullptr puts "no vault" back.
void install_vault_setup(std::shared_ptr<VaultSetup> implementation);

}  // namespace kestry::db
