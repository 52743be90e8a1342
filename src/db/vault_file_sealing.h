// Sealing the files that sit beside a workspace database that has just been taken under the
// vault (a plain legacy `kestry.db` is loaded into memory and written back as an encrypted
// image, and its blob files and op-log frames must then be sealed too), and unsealing them when
// the vault is switched off. Blobs belong to the workspace files and op-logs to sync, both above
// the database layer, so they install this.
//
// Until then nothing beside the database is sealed or unsealed.
//
// Thread-safety: callable from any thread.
#pragma once

#include <memory>
#include <string>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::db {

class VaultFileSealing {
 public:
  virtual ~VaultFileSealing() = default;
  // Seals every plain blob and op-log of the workspace `folder` under `key`; fails when a file
  // could not be rewritten (the rest are sealed all the same).
  virtual Status seal_workspace_files(const std::string& folder, const SecretBytes& key) = 0;
  // Rewrites every sealed blob and op-log frame plain; fails when one stays sealed (`key` does
  // not open it) or could not be rewritten.
  virtual Status unseal_workspace_files(const std::string& folder, const SecretBytes& key) = 0;
};

Status seal_workspace_files(const std::string& folder, const SecretBytes& key);
Status unseal_workspace_files(const std::string& folder, const SecretBytes& key);

// nullptr puts "seal nothing" back.
void install_vault_file_sealing(std::shared_ptr<VaultFileSealing> implementation);

}  // namespace kestry::db
