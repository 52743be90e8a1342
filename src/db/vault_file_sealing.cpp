#include "db/vault_file_sealing.h"

#include <utility>

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

class SealNothing final : public VaultFileSealing {
 public:
  void seal_workspace_files(const std::string&, const SecretBytes&) override {}
};

SeamSlot<VaultFileSealing>& slot() {
  static SeamSlot<VaultFileSealing> instance(std::make_shared<SealNothing>());
  return instance;
}

}  // namespace

void seal_workspace_files(const std::string& folder, const SecretBytes& key) {
  slot().get()->seal_workspace_files(folder, key);
}

void install_vault_file_sealing(std::shared_ptr<VaultFileSealing> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
