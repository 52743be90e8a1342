// The master key wrapped under the master password, and one password attempt against it.
//
// An envelope read from the synced folder is untrusted: damaged hexadecimal, costs out of bounds
// (auth/password_kdf.h) or a wrong key all end the same way, after about one derivation's time,
// so an attempt tells an attacker nothing about why it failed.
//
// Thread-safety: `seal_password_envelope` and `open_password_envelope` keep no state;
// `attempt_password` serialises attempts on the state's attempt lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_state.h"
#include "auth/hex_text.h"
#include "auth/master_key.h"
#include "auth/password_kdf.h"
#include "auth/vault_metadata.h"
#include "common/result.h"
#include "common/secret.h"

namespace kestry::auth {

// A fresh salt and nonce; the key-encryption key derived with `params`.
Result<PasswordEnvelope> seal_password_envelope(const MasterKey& key, std::string_view password,
                                                const Argon2Params& params = kDefaultArgon2Params);

// The master key, or the first failure: damaged hexadecimal, refused stored costs, a failed
// derivation, a wrong password or damaged ciphertext. Every refusal before a derivation ran is
// paid for with the dummy derivation.
Result<MasterKey> open_password_envelope(const PasswordEnvelope& envelope,
                                         std::string_view password);

// What a wrong password that reached the envelope costs. The step verification only answers
// whether the password is right, and makes a wrong guess pay a dummy derivation on top of the
// real one: guessing through it costs twice what guessing through the unlock does.
enum class WrongPasswordCost { one_derivation, two_derivations };

// One password attempt as the unlock and step verification make it, whole under the attempt
// lock: refused during a lock-out ("Kestry is temporarily locked. Please wait <n> seconds.", not
// counted); otherwise any failure is counted and answers `refusal`, or "Too
// many failed attempts. Kestry is locked for <n>s." when the count starts a lock-out; success
// resets the count. `password` is as the user typed it; it is trimmed here. The password change
// checks the old password the same way, with its own text for a wrong one (`refusal`).
inline constexpr const char* kIncorrectPasswordMessage = "Incorrect master password";
Result<MasterKey> attempt_password(AuthState& auth, const SecretString& password,
                                   const std::optional<WorkspaceMetadata>& metadata,
                                   const char* refusal = kIncorrectPasswordMessage,
                                   WrongPasswordCost cost = WrongPasswordCost::one_derivation);

}  // namespace kestry::auth
