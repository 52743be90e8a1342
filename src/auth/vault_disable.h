// Switching the vault off, and changing its preferences.
//
// Disabling writes the database, the blobs and the op-logs back plain (db/vault_export.h); only
// when that succeeded are the keys removed: the biometric entry, the passkey seed when no other
// workspace uses it, and the record's keys in both metadata copies (the rest of the workspace
// manifest stays). A failed export leaves the vault whole and unlocked.
//
// The settings change the mode, the chosen methods and the two lock preferences, and refuse
// "two_step" unless the record holds a password envelope and an enabled second method: a mode
// the envelopes cannot satisfy would never open. The one envelope they touch is the passkey's:
// methods that leave out an enabled passkey switch it off as disabling the passkey does, seed
// released included, so that a method the user removed no longer opens the vault; they refuse
// when it is the only method that opens it.
//
// Thread-safety: the caller holds `vault_admin_lock` and runs them on the blocking pool.
#pragma once

#include "auth/vault_context.h"
#include "auth/vault_records.h"
#include "common/result.h"

namespace kestry::auth {

Result<SecurityStatus> turn_off_vault_security(VaultContext& vault);

Result<SecurityStatus> apply_security_settings(VaultContext& vault,
                                               const UpdateSecuritySettingsPayload& payload);

}  // namespace kestry::auth
