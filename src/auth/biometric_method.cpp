/*
 * Connects the biometric key store with the workspace's metadata and the session. Enabling and
 * disabling both need the session's master key for this workspace and end with the vault's fresh
 * status; they change the credential store first and the metadata record after it. Unlocking goes
 * the other way: the record decides whether biometrics may be used and which account to read, and
 * the key that comes back opens the vault.
 */
#include "auth/biometric_method.h"

#include <algorithm>
#include <iostream>

#include "auth/biometric_key.h"
#include "auth/vault_credentials.h"
#include "auth/vault_metadata.h"
#include "db/vault_image.h"
#include "db/workspace_location.h"

namespace kestry::auth {
namespace {

constexpr const char* kPrefix = "[Kestry Security | Biometrics] ";

// A method already listed is not added twice, so enabling biometrics again leaves the list
// unchanged.
void add_method(std::vector<std::string>& types, const char* method) {
  if (std::find(types.begin(), types.end(), method) == types.end()) types.push_back(method);
}

}  // namespace

Result<SecurityStatus> enable_biometrics(VaultContext& vault) {
  vault.log << kPrefix << "Enabling biometrics for unlocked workspace..." << std::endl;
  // None when the session is locked, and also when it was unlocked for a different workspace.
  const std::optional<MasterKey> key = vault.auth.get_session_master_key(vault.workspace);
  if (!key) return fail("Workspace must be unlocked before enabling biometrics");
  const std::string account = biometric_account_name(vault.workspace);
  // The key is stored before the record mentions it, so a failed enrolment leaves the metadata as
  // it was.
  if (auto enrolled =
          enroll_biometric_key(vault.biometrics, vault.credentials, *key, account, vault.log);
      !enrolled) {
    return enrolled.error();
  }
  // An existing record keeps its other settings; the defaults serve only a workspace whose record
  // cannot be loaded.
  WorkspaceMetadata record =
      load_vault_metadata(vault.workspace).value_or(default_vault_metadata());
  record.biometric_envelope =
      BiometricEnvelope{true, kVaultCredentialService, account, std::nullopt, std::nullopt};
  add_method(record.selected_auth_types, "biometrics");
  if (auto saved = save_vault_metadata(record, vault.workspace); !saved) return saved.error();
  vault.log << kPrefix << "Biometrics enabled and saved." << std::endl;
  return vault.status();
}

Result<SecurityStatus> disable_biometrics(VaultContext& vault) {
  const std::optional<MasterKey> key = vault.auth.get_session_master_key(vault.workspace);
  if (!key) return fail("Workspace must be unlocked before disabling biometrics");
  vault.log << kPrefix << "Disabling biometrics..." << std::endl;
  std::optional<WorkspaceMetadata> record = load_vault_metadata(vault.workspace);
  // The recorded account name wins because unlocking reads that same account; the name is computed
  // only when no envelope exists.
  const std::string account = record && record->biometric_envelope
                                  ? record->biometric_envelope->account_name
                                  : biometric_account_name(vault.workspace);
  remove_biometric_key(vault.credentials, account, key, vault.log);
  if (record) {
    // The envelope stays in the record with its account name; the cleared flag is what makes
    // `unlock_with_biometrics` refuse.
    if (record->biometric_envelope) record->biometric_envelope->enabled = false;
    std::erase(record->selected_auth_types, "biometrics");
    (void)save_vault_metadata(*record, vault.workspace);
  }
  vault.log << kPrefix << "Biometrics disabled." << std::endl;
  return vault.status();
}

Result<SecurityStatus> unlock_with_biometrics(VaultContext& vault,
                                              const std::optional<std::string>& step_token) {
  vault.log << "[Kestry Security | Unlock] Biometric unlock command received from frontend"
            << std::endl;
  const std::optional<WorkspaceMetadata> record = load_vault_metadata(vault.workspace);
  if (!record) {
    return fail("Workspace metadata not found. Please setup workspace security first.");
  }
  if (!record->biometric_envelope || !record->biometric_envelope->enabled) {
    std::clog << "[Kestry Security | Unlock] ERROR: Biometrics not configured for this workspace"
              << std::endl;
    return fail("Biometrics not enabled for this workspace");
  }
  // Checked before the biometric prompt, so the user is not asked for a scan when the password
  // step is absent or expired. In other modes `step_token` is ignored.
  if (record->auth_mode == "two_step") {
    if (auto valid = vault.auth.validate_step_token(step_token); !valid) return valid.error();
  }
  // Reads the account saved at enrolment rather than deriving it again from the workspace path.
  auto read = unlock_with_biometric_key(vault.biometrics, vault.credentials,
                                        record->biometric_envelope->account_name, vault.log);
  if (!read) return read.error();
  // The shared entry may hold another workspace's key: only one that opens this workspace's
  // sealed image is taken, and where there is no image to open nothing proves it.
  if (read->from_shared_entry &&
      !db::sealed_image_opens(db::workspace_db_path(vault.workspace), read->key.bytes())) {
    return fail("The biometric key found does not belong to this workspace");
  }
  // The key is moved away here, so the image check above, which still reads its bytes, has to come
  // first.
  if (auto opened = open_unlocked_vault(vault, std::move(read->key)); !opened) {
    return opened.error();
  }
  vault.log << "[Kestry Security | Unlock] Biometric unlock succeeded! Database active."
            << std::endl;
  return vault.status();
}

}  // namespace kestry::auth
