/*
 * Answers questions about the master key by asking the cell in a process-wide slot, which at first
 * holds one that never has a key.
 */
#include "db/master_key_cell.h"

#include <utility>

#include "db/seam_slot.h"
#include "db/vault_setup.h"

namespace kestry::db {
namespace {

class NoKey final : public MasterKeyCell {
 public:
  std::optional<SecretBytes> active_key() override { return std::nullopt; }
};

SeamSlot<MasterKeyCell>& slot() {
  static SeamSlot<MasterKeyCell> instance(std::make_shared<NoKey>());
  return instance;
}

}  // namespace

std::optional<SecretBytes> get_active_master_key() { return slot().get()->active_key(); }

void clear_active_master_key() { slot().get()->clear(); }

bool is_vault_locked(const std::string& workspace) {
  // Set-up is tested first, so a workspace without a vault is never locked and no key copy is
  // requested.
  return is_vault_set_up(workspace) && !get_active_master_key();
}

void install_master_key_cell(std::shared_ptr<MasterKeyCell> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
