/*
 * Connects the database layer to the vault through two adapters: one hands out or clears the
 * active master key, the other answers from the vault's stored record. Neither keeps state of its
 * own, so each answer reflects the key or the file at the time of the call.
 */
#include "auth/vault_seams.h"

#include <memory>

#include "auth/master_key.h"
#include "auth/vault_metadata.h"
#include "db/master_key_cell.h"
#include "db/vault_setup.h"

namespace kestry::auth {
namespace {

class ActiveKeyCell final : public db::MasterKeyCell {
 public:
  std::optional<SecretBytes> active_key() override {
    auto key = get_active_master_key();
    if (!key) return std::nullopt;
    return SecretBytes(key->bytes());
  }
  void clear() override { empty_active_master_key(); }
};

class MetadataVaultSetup final : public db::VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>& workspace) override {
    const auto metadata = load_vault_metadata(workspace);
    return metadata && is_configured(*metadata);
  }
  bool may_be_set_up(const std::optional<std::string>& workspace) override {
    const auto metadata = read_vault_metadata(workspace);
    // Leans towards yes: a failed read counts as possibly set up, and only a successful read that
    // finds no record, or one that is not configured, gives false.
    return !metadata || (*metadata && is_configured(**metadata));
  }
};

}  // namespace

void install_vault_seams() {
  db::install_master_key_cell(std::make_shared<ActiveKeyCell>());
  db::install_vault_setup(std::make_shared<MetadataVaultSetup>());
}

}  // namespace kestry::auth
