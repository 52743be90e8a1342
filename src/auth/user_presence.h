// Asking the user to prove they are present (fingerprint, face, PIN) before a key is released,
// through the platform's verifier (platform/biometrics.h; unavailable on Linux unless a platform
// implementation says otherwise).
//
// Thread-safety: callable from any thread; `test_biometric_prompt` waits for the user, so it
// belongs on the blocking pool.
#pragma once

#include <ostream>
#include <string>

#include "common/result.h"
#include "platform/biometrics.h"

namespace kestry::auth {

inline constexpr const char* kDefaultPresencePrompt =
    "Confirm your identity to enable biometric security for Kestry";

// Success, or "Biometric authentication failed" when the user was not verified, or the
// verifier's own failure text.
Status verify_user_presence(platform::Biometrics& verifier, const std::string& prompt);

// A verification the front end asks for on its own: refused with "Platform biometrics are not
// configured or available on this machine" without showing anything when there is no verifier.
// Each step is logged to `log`.
Result<bool> test_biometric_prompt(platform::Biometrics& verifier, const std::string& prompt,
                                   std::ostream& log);

}  // namespace kestry::auth
