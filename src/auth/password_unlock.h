// The master password's three commands: unlocking a single-step vault, the first step of a
// two-step unlock (a token, valid 60 seconds, that the second method's unlock asks for), and
// wrapping the master key under a new password.
//
// Every check of a password, the old one of a change included, is a counted attempt under the
// lock-out (auth/password_envelope.h). A change never unlocks: on a locked vault it rewrites the
// envelope only.
//
// Thread-safety: the caller holds `vault_admin_lock` and runs them on the blocking pool.
#pragma once

#include "auth/vault_context.h"
#include "auth/vault_records.h"
#include "common/result.h"
#include "common/secret.h"

namespace kestry::auth {

inline constexpr const char* kTwoStepRefusal =
    "Two-step authentication is on: verify the master password with verify_password_step, then "
    "unlock with the second method";

Result<SecurityStatus> unlock_with_password(VaultContext& vault, const SecretString& password);

Result<StepVerificationResult> verify_password_step(VaultContext& vault,
                                                    const SecretString& password);

// Fails with "New master password cannot be empty", "New master password exceeds maximum
// allowed length", "Workspace metadata not found", "No password envelope configured" (locked,
// and no envelope to check the old password against), the lock-out's texts, "Decryption failed:
// incorrect credential or corrupted ciphertext" (the old password is wrong), the saving's.
Result<SecurityStatus> change_master_password(VaultContext& vault, const SecretString& old_password,
                                              const SecretString& new_password);

}  // namespace kestry::auth
