/*
 * Passes sealing and unsealing calls to the implementation in one process-wide slot, which holds
 * SealNothing until install_vault_file_sealing replaces it.
 */
#include "db/vault_file_sealing.h"

#include <utility>

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

// Reports success without looking at folder or key, so with it in the slot a vault export goes on
// to the database and leaves the neighbouring files untouched.
class SealNothing final : public VaultFileSealing {
 public:
  Status seal_workspace_files(const std::string&, const SecretBytes&) override { return {}; }
  Status unseal_workspace_files(const std::string&, const SecretBytes&) override { return {}; }
};

SeamSlot<VaultFileSealing>& slot() {
  static SeamSlot<VaultFileSealing> instance(std::make_shared<SealNothing>());
  return instance;
}

}  // namespace

Status seal_workspace_files(const std::string& folder, const SecretBytes& key) {
  return slot().get()->seal_workspace_files(folder, key);
}

Status unseal_workspace_files(const std::string& folder, const SecretBytes& key) {
  return slot().get()->unseal_workspace_files(folder, key);
}

void install_vault_file_sealing(std::shared_ptr<VaultFileSealing> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
