/*
 * Three password commands that share one route: load the workspace's record, give it with the
 * password to `attempt_password`, and go on only with the `MasterKey` that comes back. Unlocking
 * hands that key to `open_unlocked_vault`, the first step of a two-step unlock takes it merely as
 * proof and answers with a token, and a password change seals the same key again and saves the
 * record. The first failure ends a command and its error is returned as it is.
 */
#include "auth/password_unlock.h"

#include "auth/password_envelope.h"
#include "auth/vault_metadata.h"
#include "common/unicode.h"

namespace kestry::auth {
namespace {

constexpr const char* kWrongOldPassword =
    "Decryption failed: incorrect credential or corrupted ciphertext";

}  // namespace

Result<SecurityStatus> unlock_with_password(VaultContext& vault, const SecretString& password) {
  vault.log << "[Kestry Security | Unlock] Attempting unlock with master password..." << std::endl;
  const std::optional<WorkspaceMetadata> record = load_vault_metadata(vault.workspace);
  // The password alone never opens a two-step vault; a refusal here counts nothing. During a
  // lock-out the attempt below answers with the lock-out instead.
  if (record && record->auth_mode == "two_step" && has_second_method(*record) &&
      !vault.auth.check_lockout()) {
    return fail(kTwoStepRefusal);
  }
  // The database's memory is filled while the password is derived, which needs none of it.
  auto prepared = db::PreparedVaultMemory::start(vault.workspace);
  // When the attempt fails, `prepared` is still a local here, so it is dropped on return and no
  // database is opened.
  auto key = attempt_password(vault.auth, password, record);
  if (!key) return key.error();
  if (auto opened = open_unlocked_vault(vault, std::move(*key), std::move(prepared)); !opened) {
    return opened.error();
  }
  vault.log << "[Kestry Security | Unlock] Master password correct! Workspace unlocked."
            << std::endl;
  return vault.status();
}

Result<StepVerificationResult> verify_password_step(VaultContext& vault,
                                                    const SecretString& password) {
  vault.log << "[Kestry Security | Unlock] Verifying Step 1 (master password)..." << std::endl;
  // The key only shows that the password was right: it is neither returned nor used to open the
  // vault.
  auto key = attempt_password(vault.auth, password, load_vault_metadata(vault.workspace),
                              kIncorrectPasswordMessage, WrongPasswordCost::two_derivations);
  if (!key) return key.error();
  auto token = vault.auth.issue_step_token();
  if (!token) return token.error();
  vault.log << "[Kestry Security | Unlock] Step 1 master password verified. Challenge token "
               "generated."
            << std::endl;
  return StepVerificationResult{true, std::move(*token)};
}

Result<SecurityStatus> change_master_password(VaultContext& vault, const SecretString& old_password,
                                              const SecretString& new_password) {
  vault.log << "[Kestry Security | Password] Changing master password..." << std::endl;
  const std::string_view trimmed = trim_unicode_view(new_password.view());
  if (trimmed.empty()) return fail("New master password cannot be empty");
  if (new_password.size() > kMaxPasswordBytes) {
    return fail("New master password exceeds maximum allowed length");
  }
  std::optional<WorkspaceMetadata> record = load_vault_metadata(vault.workspace);
  if (!record) return fail("Workspace metadata not found");
  std::optional<MasterKey> session = vault.auth.get_session_master_key(vault.workspace);
  // Holds the error that stands when there is neither an envelope nor a session key.
  Result<MasterKey> key = fail("No password envelope configured");
  if (record->password_envelope) {
    // A stored envelope takes precedence over an open session, so an unlocked vault still asks for
    // the old password. The session key serves only where no envelope exists, and `old_password`
    // is then not looked at.
    key = attempt_password(vault.auth, old_password, record, kWrongOldPassword);
  } else if (session) {
    key = std::move(*session);
  }
  if (!key) return key.error();
  auto envelope = seal_password_envelope(*key, trimmed);
  if (!envelope) return envelope.error();
  // Only this envelope is replaced, after sealing has succeeded. The master key stays the same, so
  // the record's other envelopes go on wrapping the right key.
  record->password_envelope = std::move(*envelope);
  if (auto saved = save_vault_metadata(*record, vault.workspace); !saved) return saved.error();
  vault.log << "[Kestry Security | Password] Master password updated successfully." << std::endl;
  return vault.status();
}

}  // namespace kestry::auth
