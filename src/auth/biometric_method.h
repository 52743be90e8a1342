// Biometric unlock as a method of the vault: enabling it stores the unlocked key in the
// credential store (auth/biometric_key.h) and records the envelope; disabling removes the entry
// and keeps the envelope with `enabled` false; unlocking asks the user, reads the key and opens
// the workspace with it. None of them counts toward the lock-out.
//
// Thread-safety: the caller holds `vault_admin_lock` and runs them on the blocking pool.
#pragma once

#include <optional>
#include <string>

#include "auth/vault_context.h"
#include "common/result.h"

namespace kestry::auth {

Result<SecurityStatus> enable_biometrics(VaultContext& vault);
Result<SecurityStatus> disable_biometrics(VaultContext& vault);
Result<SecurityStatus> unlock_with_biometrics(VaultContext& vault,
                                              const std::optional<std::string>& step_token);

}  // namespace kestry::auth
