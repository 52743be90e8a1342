// The passkey as a method of the vault: registering wraps the unlocked key under the device's
// seed (auth/passkey_key.h) and lists the workspace among the seed's users
// (auth/passkey_users.h); disabling keeps the envelope with `enabled` false and removes the seed
// only when no other workspace is listed; unlocking opens the envelope with the seed. None of
// them counts toward the lock-out. A set-up or a settings change that leaves the passkey out
// releases the seed the same way.
//
// Thread-safety: the caller holds `vault_admin_lock` and runs them on the blocking pool.
#pragma once

#include <optional>
#include <string>

#include "auth/vault_context.h"
#include "auth/vault_metadata.h"
#include "common/result.h"

namespace kestry::auth {

Result<SecurityStatus> register_passkey(VaultContext& vault);
Result<SecurityStatus> disable_passkey(VaultContext& vault);
Result<SecurityStatus> unlock_with_passkey(VaultContext& vault,
                                           const std::optional<std::string>& step_token);

// Takes the workspace off the seed's users; the seed goes when no other workspace still uses it.
void release_passkey_seed(VaultContext& vault);

// The passkey switched off in `record`: the envelope stays with `enabled` false and "passkey"
// leaves the chosen methods. The seed is the caller's to release.
void switch_off_passkey(WorkspaceMetadata& record);

}  // namespace kestry::auth
