/*
 * Routes both vault questions to whichever implementation sits in one process-wide slot, which
 * starts with an answer of no.
 */
#include "db/vault_setup.h"

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

class NoVault final : public VaultSetup {
 public:
  // The inherited may_be_set_up forwards here, so it answers no as well.
  bool is_set_up(const std::optional<std::string>&) override { return false; }
};

SeamSlot<VaultSetup>& slot() {
  static SeamSlot<VaultSetup> instance(std::make_shared<NoVault>());
  return instance;
}

}  // namespace

bool is_vault_set_up(const std::optional<std::string>& workspace) {
  return slot().get()->is_set_up(workspace);
}

bool may_vault_be_set_up(const std::optional<std::string>& workspace) {
  return slot().get()->may_be_set_up(workspace);
}

void install_vault_setup(std::shared_ptr<VaultSetup> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
