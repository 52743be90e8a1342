/*
 * Wraps the master key under a key derived from the password, unwraps it, and runs a counted
 * password attempt around the unwrapping. An attempt takes the lock, checks for a lock-out, opens
 * the envelope or runs the dummy derivation, then resets or raises the failure count. Failures
 * found before the sealed key is tried go through `refuse_after_dummy`, so they do not return
 * noticeably sooner than a wrong password.
 */
#include "auth/password_envelope.h"

#include <utility>

#include "common/aes_gcm.h"
#include "common/unicode.h"

namespace kestry::auth {
namespace {

constexpr std::size_t kSaltSize = 16;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Result<MasterKey> refuse_after_dummy(Error error) {
  run_dummy_kdf();
  return error;
}

}  // namespace

Result<PasswordEnvelope> seal_password_envelope(const MasterKey& key, std::string_view password,
                                                const Argon2Params& params) {
  auto salt = random_bytes(kSaltSize);
  if (!salt) return salt.error();
  auto kek = derive_password_kek(password, salt->span(), params);
  if (!kek) return kek.error();
  const auto key_bytes = key.bytes();
  auto sealed = aes_gcm_encrypt(
      kek->span(),
      std::string_view(reinterpret_cast<const char*>(key_bytes.data()), key_bytes.size()));
  if (!sealed) return sealed.error();
  // The costs are stored with the envelope, because opening must derive with the same ones
  // whatever the default is by then.
  return PasswordEnvelope{to_hex(salt->span()), to_hex(sealed->nonce),
                          to_hex(bytes_of(sealed->ciphertext)), params};
}

namespace {

// `open_password_envelope`, with `cost` deciding what a failed opening of the sealed key adds.
Result<MasterKey> open_envelope(const PasswordEnvelope& envelope, std::string_view password,
                                WrongPasswordCost cost) {
  auto salt = from_hex(envelope.salt_hex);
  if (!salt) return refuse_after_dummy(salt.error());
  auto nonce = from_hex(envelope.nonce_hex);
  if (!nonce) return refuse_after_dummy(nonce.error());
  auto ciphertext = from_hex(envelope.ciphertext_hex);
  if (!ciphertext) return refuse_after_dummy(ciphertext.error());
  // Costs come from the synced folder: bound them before any derivation runs with them.
  if (auto bounded = check_stored_kdf_params(envelope.kdf_params); !bounded) {
    return refuse_after_dummy(bounded.error());
  }
  auto kek = derive_password_kek(password, salt->span(), envelope.kdf_params);
  if (!kek) return refuse_after_dummy(kek.error());
  const auto sealed = ciphertext->span();
  auto opened = decrypt_master_key(
      kek->span(), std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()),
      nonce->span());
  // The real derivation has already run here, so the dummy is added only in the dearer mode. The
  // earlier refusals run one dummy in either mode.
  if (!opened && cost == WrongPasswordCost::two_derivations) run_dummy_kdf();
  return opened;
}

}  // namespace

Result<MasterKey> open_password_envelope(const PasswordEnvelope& envelope,
                                         std::string_view password) {
  return open_envelope(envelope, password, WrongPasswordCost::one_derivation);
}

Result<MasterKey> attempt_password(AuthState& auth, const SecretString& password,
                                   const std::optional<WorkspaceMetadata>& metadata,
                                   const char* refusal, WrongPasswordCost cost) {
  // Held until the function returns, so checking the lock-out, deriving and counting form one
  // step. Without it, parallel guesses could all pass the check before the first failure was
  // counted.
  auto attempt = auth.attempt_lock();
  if (auto remaining = auth.check_lockout()) {
    return fail("Kestry is temporarily locked. Please wait " + std::to_string(*remaining) +
                " seconds.");
  }
  const std::string_view trimmed = trim_unicode_view(password.view());
  Result<MasterKey> opened = fail(refusal);
  // The length limit applies after trimming. An empty or overlong password, or a workspace without
  // an envelope, costs a derivation and is counted below like a wrong password.
  if (trimmed.empty() || trimmed.size() > kMaxPasswordBytes || !metadata ||
      !metadata->password_envelope) {
    run_dummy_kdf();
  } else {
    opened = open_envelope(*metadata->password_envelope, trimmed, cost);
  }
  if (opened) {
    auth.reset_failed_attempts();
    return opened;
  }
  // The error inside `opened`, such as damaged hexadecimal, is dropped on purpose: the caller
  // learns only `refusal` or the lock-out.
  const FailedAttempt counted = auth.record_failed_attempt();
  if (counted.lockout_seconds > 0) {
    return fail("Too many failed attempts. Kestry is locked for " +
                std::to_string(counted.lockout_seconds) + "s.");
  }
  return fail(refusal);
}

}  // namespace kestry::auth
