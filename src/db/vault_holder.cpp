#include "db/vault_holder.h"

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

class InactiveHolder final : public VaultHolder {
 public:
  bool is_active(const std::optional<std::string>&) override { return false; }
  Status load_into_memory(const std::optional<std::string>&, const SecretBytes&) override {
    return fail("The in-memory vault database is not available");
  }
  void drop() override {}
};

SeamSlot<VaultHolder>& slot() {
  static SeamSlot<VaultHolder> instance(std::make_shared<InactiveHolder>());
  return instance;
}

}  // namespace

bool is_vault_holder_active(const std::optional<std::string>& workspace) {
  return slot().get()->is_active(workspace);
}

Status load_vault_into_memory(const std::optional<std::string>& workspace,
                              const SecretBytes& master_key) {
  return slot().get()->load_into_memory(workspace, master_key);
}

void drop_vault_holder() { slot().get()->drop(); }

void install_vault_holder(std::shared_ptr<VaultHolder> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
