// Putting the workspace under a vault: a master key wrapped for every chosen unlock method
// ("password", "biometrics", "passkey"), the record written, the key made active, the database
// loaded into memory and the blob files and op-logs sealed.
//
// Set-up never seals over data that no key would open again: over a vault that is set up it
// re-wraps the unlocked session key (and refuses while the vault is locked), and it refuses when
// `kestry.db` is sealed but no vault record loads. Every method named must be known, and
// "two_step" needs "password" and a second, different method. A set-up that leaves out the
// passkey the record had takes the workspace off the passkey seed's users (auth/passkey_method.h).
//
// Thread-safety: the caller holds `vault_admin_lock` and runs it on the blocking pool.
#pragma once

#include "auth/vault_context.h"
#include "auth/vault_records.h"
#include "common/result.h"

namespace kestry::auth {

// The simple form: "password", and "biometrics" when asked for and the verifier is available.
SetupVaultPayload simple_setup_payload(VaultContext& vault, std::string master_password,
                                       bool enable_biometrics);

// The status of the vault, set up and unlocked. Once the record is written a failure to load
// or seal the workspace's data is reported ("Vault set up, but ...") with the key left active,
// so that the set-up can be finished by unlocking again or undone by disabling.
Result<SecurityStatus> setup_vault_security(VaultContext& vault, SetupVaultPayload payload);

}  // namespace kestry::auth
