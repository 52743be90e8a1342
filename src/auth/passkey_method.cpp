/*
 * Carries out the passkey commands over the workspace's metadata record, the list of seed users
 * and the credential store. Registering takes the master key from the unlocked session, seals it,
 * lists the workspace and then saves the record. Unlocking goes the other way: it loads the
 * record, opens the envelope and hands the key to `open_unlocked_vault`. Commands that succeed
 * answer with the vault's status.
 */
#include "auth/passkey_method.h"

#include <algorithm>
#include <iostream>

#include "auth/passkey_key.h"
#include "auth/passkey_users.h"
#include "auth/vault_metadata.h"

namespace kestry::auth {
namespace {

constexpr const char* kPrefix = "[Kestry Security | Passkey] ";

}  // namespace

void release_passkey_seed(VaultContext& vault) {
  // A list that cannot be read or rewritten answers false, so in doubt the seed stays.
  if (release_passkey_user(vault.workspace)) remove_passkey_seed(vault.credentials);
}

void switch_off_passkey(WorkspaceMetadata& record) {
  if (record.passkey_envelope) record.passkey_envelope->enabled = false;
  // The method is taken off even when the record has no envelope.
  std::erase(record.selected_auth_types, "passkey");
}

Result<SecurityStatus> register_passkey(VaultContext& vault) {
  vault.log << kPrefix << "Registering passkey..." << std::endl;
  const std::optional<MasterKey> key = vault.auth.get_session_master_key(vault.workspace);
  if (!key) return fail("Workspace must be unlocked before registering a Passkey");
  auto envelope = enroll_passkey(vault.credentials, *key);
  if (!envelope) return envelope.error();
  // Listed before the record is saved. If the save then fails, a needless entry merely keeps the
  // seed longer; in the reverse order, another workspace's release could remove a seed that this
  // envelope needs.
  if (auto listed = add_passkey_user(vault.workspace); !listed) return listed.error();
  WorkspaceMetadata record =
      load_vault_metadata(vault.workspace).value_or(default_vault_metadata());
  record.passkey_envelope = std::move(*envelope);
  auto& types = record.selected_auth_types;
  // Registering again replaces the envelope, but the method must not be listed twice.
  if (std::find(types.begin(), types.end(), "passkey") == types.end()) types.push_back("passkey");
  if (auto saved = save_vault_metadata(record, vault.workspace); !saved) return saved.error();
  vault.log << kPrefix << "Passkey registered." << std::endl;
  return vault.status();
}

Result<SecurityStatus> disable_passkey(VaultContext& vault) {
  if (vault.auth.is_session_locked()) {
    return fail("Workspace must be unlocked before disabling passkey");
  }
  vault.log << kPrefix << "Disabling passkey..." << std::endl;
  release_passkey_seed(vault);
  if (auto record = load_vault_metadata(vault.workspace)) {
    switch_off_passkey(*record);
    (void)save_vault_metadata(*record, vault.workspace);
  }
  vault.log << kPrefix << "Passkey disabled." << std::endl;
  return vault.status();
}

Result<SecurityStatus> unlock_with_passkey(VaultContext& vault,
                                           const std::optional<std::string>& step_token) {
  vault.log << "[Kestry Security | Unlock] Passkey unlock command received" << std::endl;
  std::optional<WorkspaceMetadata> record = load_vault_metadata(vault.workspace);
  if (!record) {
    return fail("Workspace metadata not found. Please setup workspace security first.");
  }
  // In two-step mode the token is checked before the credential store is read, so an attempt
  // without a valid first step ends here.
  if (record->auth_mode == "two_step") {
    if (auto valid = vault.auth.validate_step_token(step_token); !valid) return valid.error();
  }
  if (!record->passkey_envelope) return fail("Passkey not configured for this workspace");
  auto opened = unlock_with_passkey_key(vault.credentials, *record->passkey_envelope);
  if (!opened) return opened.error();
  const std::optional<std::string> rewritten_id = std::move(opened->rewritten_credential_id);
  if (auto unlocked = open_unlocked_vault(vault, std::move(opened->key)); !unlocked) {
    return unlocked.error();
  }
  // The identifier is rewritten only after the vault has opened. A failed save is logged and does
  // not fail the unlock: the old identifier is still accepted, and the next unlock tries the
  // rewrite again.
  if (rewritten_id) {
    std::clog << "[Kestry Security | Passkey] Warning: the passkey envelope named the device "
                 "secret itself; it is rewritten with the secret's hash."
              << std::endl;
    record->passkey_envelope->credential_id_hex = rewritten_id;
    if (auto saved = save_vault_metadata(*record, vault.workspace); !saved) {
      std::clog << "[Kestry Security | Passkey] The passkey envelope was not rewritten: "
                << saved.message() << std::endl;
    }
  }
  vault.log << "[Kestry Security | Unlock] Passkey unlock succeeded! Database active." << std::endl;
  return vault.status();
}

}  // namespace kestry::auth
