/*
 * Forwards both vault questions to the implementation in one process-wide slot, which starts out
 * holding NoVault, so callers get an answer before install_vault_access has run.
 */
#include "db/vault_access.h"

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

class NoVault final : public VaultAccess {
 public:
  bool is_vault_set_up(const std::optional<std::string>&) override { return false; }
  std::optional<SecretBytes> active_master_key() override { return std::nullopt; }
};

SeamSlot<VaultAccess>& slot() {
  // Built on the first call, which C++ makes thread-safe for a local static.
  static SeamSlot<VaultAccess> instance(std::make_shared<NoVault>());
  return instance;
}

}  // namespace

bool is_vault_set_up(const std::optional<std::string>& workspace) {
  return slot().get()->is_vault_set_up(workspace);
}

std::optional<SecretBytes> get_active_master_key() { return slot().get()->active_master_key(); }

void install_vault_access(std::shared_ptr<VaultAccess> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
