// The passkey: one random 32-byte seed per device in the credential store (account
// "gdu-rlvrght"), shared by the passkey envelopes of all the device's workspaces. An envelope
// holds the master key sealed under SHA-256(identifier || salt || seed), and names the seed by
// its SHA-256 (`credentialIdHex`), never by the seed itself: the envelope travels with the
// synced folder.
//
// A seed that exists is never replaced: enrolment creates one only when the store answers that
// there is none, and removing it is the caller's decision (auth/passkey_users.h).
//
// Thread-safety: no state of its own; the calls wait on the store, so they belong on the
// blocking pool. Enrolments are serialised by the caller (two at once could each create a seed).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "auth/master_key.h"
#include "auth/vault_metadata.h"
#include "common/result.h"
#include "common/secret.h"
#include "platform/credential_store.h"

namespace kestry::auth {

inline constexpr const char* kPasskeySeedAccount = "gdu-rlvrght";
// Written into every envelope; unlocking takes the envelope's own.
inline constexpr const char* kPasskeyRpId = "kestry.vault";

SecretBytes derive_passkey_wrap_key(std::span<const std::uint8_t> seed,
                                    std::span<const std::uint8_t> salt, std::string_view rp_id);

// A new envelope of `key` under the device's seed, created first when there is none. Fails with
// "Failed to access OS secure store for Passkey: <why>" (reading, or storing a new seed), "Invalid
// Passkey seed material: <why>", the cipher's texts.
Result<PasskeyEnvelope> enroll_passkey(platform::CredentialStore& store, const MasterKey& key);

struct PasskeyKey {
  MasterKey key;
  // Set when the envelope names the seed by the seed itself, as an older form did: the hashed
  // identifier it should be rewritten with.
  std::optional<std::string> rewritten_credential_id;
};

// Fails with "Passkey authentication is not enabled for this workspace", "Invalid Passkey
// salt|nonce|ciphertext in metadata: <why>", "Passkey credential not found on this device",
// "Corrupted Passkey credential: <why>", "Passkey credential ID does not match enrolled device
// credential", the texts of `decrypt_master_key`.
Result<PasskeyKey> unlock_with_passkey_key(platform::CredentialStore& store,
                                           const PasskeyEnvelope& envelope);

// The identifier an envelope of this seed carries: SHA-256 of the seed, in hexadecimal.
std::string passkey_credential_id(std::span<const std::uint8_t> seed);

// Removes the device's seed; never fails.
void remove_passkey_seed(platform::CredentialStore& store);

}  // namespace kestry::auth
