// The vault's entries in the system credential store (platform/credential_store.h), all under
// the service "kestry-vault": the master key of a workspace for biometric unlock, and the
// device's passkey seed. Each holds its bytes as lower-case hexadecimal text.
//
// Thread-safety: pure functions over the store, which is safe to call from any thread; they
// wait on the store, so they belong on the blocking pool.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::auth {

inline constexpr const char* kVaultCredentialService = "kestry-vault";

// The text of a stored entry, trimmed and decoded; the text is wiped by its owner. Fails with
// the decoder's description ("Odd number of digits", "Invalid character ...").
Result<SecretBytes> decode_credential_text(std::string_view text);

// `bytes` as the text to store.
SecretString credential_text(std::span<const std::uint8_t> bytes);

}  // namespace kestry::auth
