/*
 * Stores, reads and removes the master key in the operating system's credential store for
 * biometric unlock. Enrolment writes it as text under an account name derived from the workspace;
 * unlocking first checks the user's presence, then reads that account and, if this yields nothing,
 * the shared one. The result records whether the shared entry was the source, because the caller
 * has to test such a key before using it. Progress goes to the given log stream, while the
 * unavailable-hardware errors go to `std::clog`.
 */
#include "auth/biometric_key.h"

#include <iostream>

#include "auth/user_presence.h"
#include "auth/vault_credentials.h"
#include "common/sha256.h"
#include "common/unicode.h"

namespace kestry::auth {
namespace {

constexpr const char* kSeparator =
    "[Kestry Security | Biometrics] ========================================";

// Text that does not decode gets the "Corrupted" prefix; bytes that decode but make no key come
// back with the error of `master_key_from_bytes` unchanged.
Result<MasterKey> key_of_text(const SecretString& text) {
  auto bytes = decode_credential_text(text.view());
  if (!bytes) return fail("Corrupted key material in secure store: " + bytes.message());
  return master_key_from_bytes(bytes->span());
}

// Whether the shared entry holds `key`; an entry that cannot be read or decoded does not.
bool shared_entry_holds(platform::CredentialStore& store, const MasterKey& key) {
  auto read = store.read(kVaultCredentialService, kSharedBiometricAccount);
  if (!read || !*read) return false;
  auto held = key_of_text(**read);
  // Compared in constant time, as both sides are key material.
  return held && constant_time_equal(held->bytes(), key.bytes());
}

}  // namespace

// "C:\Work\Notes\" becomes "C:/Work/Notes", then "c:/work/notes", and that is hashed, so spellings
// that differ in slashes, case or a trailing slash share one account. Trimming serves only the
// blank test: spaces around a real path stay in the hashed text. Changing any of these steps would
// change the names and lose sight of keys already enrolled.
std::string biometric_account_name(const std::optional<std::string>& workspace) {
  if (!workspace || trim_unicode_view(*workspace).empty()) return kSharedBiometricAccount;
  std::string path = *workspace;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  return std::string(kSharedBiometricAccount) + "-" + sha256_hex(to_lower_full(path)).substr(0, 12);
}

Status enroll_biometric_key(platform::Biometrics& verifier, platform::CredentialStore& store,
                            const MasterKey& key, const std::string& account, std::ostream& log) {
  log << kSeparator << "\n"
      << "[Kestry Security | Biometrics] [Enroll] STEP 1/2: Validating biometric hardware "
         "availability..."
      << std::endl;
  // Checked before the store is touched, so an entry from an earlier enrolment survives this
  // failure.
  if (!verifier.available()) {
    std::clog << "[Kestry Security | Biometrics] [Enroll] ERROR: Biometrics not configured or "
                 "available"
              << std::endl;
    log << kSeparator << std::endl;
    return fail("Platform biometrics are not configured or available on this machine");
  }
  log << "[Kestry Security | Biometrics] [Enroll] STEP 2/2: Saving MEK into OS Secure Keyring "
         "(service: '"
      << kVaultCredentialService << "', account: '" << account << "')..." << std::endl;
  if (auto saved = store.write(kVaultCredentialService, account, credential_text(key.bytes()));
      !saved) {
    return fail("Failed to save key into OS secure store: " + saved.message());
  }
  log << "[Kestry Security | Biometrics] [Enroll] Biometric key enrollment COMPLETE.\n"
      << kSeparator << std::endl;
  return {};
}

Result<BiometricKey> unlock_with_biometric_key(platform::Biometrics& verifier,
                                               platform::CredentialStore& store,
                                               const std::string& account, std::ostream& log) {
  log << kSeparator << "\n"
      << "[Kestry Security | Biometrics] [Unlock] STEP 1/3: Prompting OS biometric scan to "
         "unlock vault..."
      << std::endl;
  if (!verifier.available()) {
    std::clog << "[Kestry Security | Biometrics] [Unlock] ERROR: Biometrics not available"
              << std::endl;
    log << kSeparator << std::endl;
    return fail("Platform biometrics are not available on this device");
  }
  // Stands before the first read of the store: a refused or failed prompt returns with no key
  // loaded.
  if (auto present = verify_user_presence(verifier, "Unlock Kestry Vault"); !present) {
    return present.error();
  }
  log << "[Kestry Security | Biometrics] [Unlock] STEP 2/3: Biometric prompt verified. "
         "Accessing OS Secure Keyring (service: '"
      << kVaultCredentialService << "', account: '" << account << "')..." << std::endl;
  bool shared = account == kSharedBiometricAccount;
  auto read = store.read(kVaultCredentialService, account);
  // Two layers are tested: `!read` is a store that failed, `!*read` a store that answered but has
  // no such entry. Either one leads to the shared entry, unless that was the account just tried,
  // where a second read would only repeat the first.
  if (!read || !*read) {
    if (shared) return fail("Failed to retrieve biometric key from OS secure store");
    shared = true;
    read = store.read(kVaultCredentialService, kSharedBiometricAccount);
    if (!read) {
      return fail("Failed to retrieve biometric key from OS secure store: " + read.message());
    }
    if (!*read) {
      return fail(
          "Failed to retrieve biometric key from OS secure store: No matching entry found in "
          "secure storage");
    }
  }
  // Here `read` holds an entry, from the workspace's own account or from the fall-back; both empty
  // cases have returned.
  auto key = key_of_text(**read);
  if (!key) return key.error();
  log << "[Kestry Security | Biometrics] [Unlock] STEP 3/3: Master Encryption Key unwrapped "
         "successfully. Vault unlocked!\n"
      << kSeparator << std::endl;
  // The flag is also true when the shared account was asked for from the start, so the caller's
  // test covers that case too.
  return BiometricKey{std::move(*key), shared};
}

void remove_biometric_key(platform::CredentialStore& store, const std::string& account,
                          const std::optional<MasterKey>& key, std::ostream& log) {
  log << "[Kestry Security | Biometrics] Disabling biometrics and clearing OS Keyring entry ('"
      << account << "')..." << std::endl;
  (void)store.remove(kVaultCredentialService, account);
  // Without a key there is nothing to compare the shared entry with, so it stays.
  if (account != kSharedBiometricAccount && key && shared_entry_holds(store, *key)) {
    (void)store.remove(kVaultCredentialService, kSharedBiometricAccount);
  }
  log << "[Kestry Security | Biometrics] OS Keyring biometric entry removed." << std::endl;
}

}  // namespace kestry::auth
