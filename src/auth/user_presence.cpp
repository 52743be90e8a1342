/*
 * Asks the platform's biometric verifier to confirm that the user is present.
 * `verify_user_presence` is the bare check, and `test_biometric_prompt` wraps it with an
 * availability test and progress lines in the log.
 */
#include "auth/user_presence.h"

namespace kestry::auth {
namespace {

constexpr const char* kSeparator =
    "[Kestry Security | Biometrics] ========================================";

}  // namespace

Status verify_user_presence(platform::Biometrics& verifier, const std::string& prompt) {
  // The verifier can fail in two ways: an error of its own, passed on unchanged, or a completed
  // prompt that answers false, which becomes an error here. Success therefore means a confirmed
  // user.
  auto verified = verifier.verify(prompt);
  if (!verified) return verified.error();
  if (!*verified) return fail("Biometric authentication failed");
  return {};
}

Result<bool> test_biometric_prompt(platform::Biometrics& verifier, const std::string& prompt,
                                   std::ostream& log) {
  log << "\n"
      << kSeparator << "\n"
      << "[Kestry Security | Biometrics] [Test] STEP 1/4: Starting biometric verification test\n"
      << "[Kestry Security | Biometrics] [Test] Prompt Reason: \"" << prompt << "\"" << std::endl;
  // Tested first, so that no prompt is attempted on a machine without biometrics.
  if (!verifier.available()) {
    log << "[Kestry Security | Biometrics] [Test] ERROR: Biometrics not configured or available\n"
        << kSeparator << "\n"
        << std::endl;
    return fail("Platform biometrics are not configured or available on this machine");
  }
  log << "[Kestry Security | Biometrics] [Test] STEP 2/4: Biometrics hardware confirmed "
         "available. Triggering native OS verification prompt..."
      << std::endl;
  if (auto verified = verify_user_presence(verifier, prompt); !verified) return verified.error();
  log << "[Kestry Security | Biometrics] [Test] STEP 4/4: Native verification SUCCESSFUL! "
         "Biometric sensor verified.\n"
      << kSeparator << "\n"
      << std::endl;
  // The result is either true or an error, never false.
  return true;
}

}  // namespace kestry::auth
