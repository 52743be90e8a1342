// The master key kept for biometric unlock: the key itself, as 64 hexadecimal digits, in the
// credential store under an account named after the workspace folder, released only after the
// user has proved their presence (auth/user_presence.h).
//
// The shared account "mek-biometric" serves a vault without a workspace folder and is read as a
// fall-back. Since it may hold another workspace's key, a key read from it is only used once it
// has opened this workspace's database image (the caller's part), and the entry is only removed
// when it holds this workspace's key.
//
// Thread-safety: no state of its own; the calls wait on the store and the user, so they belong
// on the blocking pool.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "auth/master_key.h"
#include "common/result.h"
#include "platform/biometrics.h"
#include "platform/credential_store.h"

namespace kestry::auth {

inline constexpr const char* kSharedBiometricAccount = "mek-biometric";

// "mek-biometric" without a folder; otherwise "mek-biometric-" and the first 12 hexadecimal
// digits of the SHA-256 of the folder path with forward slashes, no trailing slash, lower-cased.
std::string biometric_account_name(const std::optional<std::string>& workspace);

// Stores `key` under `account`, replacing what was there. Fails with "Platform biometrics are
// not configured or available on this machine" without a verifier, "Failed to save key into OS
// secure store: <why>".
Status enroll_biometric_key(platform::Biometrics& verifier, platform::CredentialStore& store,
                            const MasterKey& key, const std::string& account, std::ostream& log);

struct BiometricKey {
  MasterKey key;
  // Read from "mek-biometric", which any workspace may have written.
  bool from_shared_entry = false;
};

// Asks the user, then reads the key. Fails with "Platform biometrics are not available on this
// device", the verifier's texts, "Failed to retrieve biometric key from OS secure store[: why]",
// "Corrupted key material in secure store: <why>", "Invalid Master Encryption Key length".
Result<BiometricKey> unlock_with_biometric_key(platform::Biometrics& verifier,
                                               platform::CredentialStore& store,
                                               const std::string& account, std::ostream& log);

// Removes the entry of `account`, and the shared entry when it holds `key`; never fails.
void remove_biometric_key(platform::CredentialStore& store, const std::string& account,
                          const std::optional<MasterKey>& key, std::ostream& log);

}  // namespace kestry::auth
