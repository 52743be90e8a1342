/*
 * Seals the master key under a wrap key derived from the device's stored seed, and opens it again.
 * Enrolling draws a fresh salt, reads or creates the seed, derives the wrap key and encrypts;
 * unlocking decodes salt, nonce and ciphertext from the envelope and derives the same wrap key.
 * Unlocking reads the seed but does not create one, since a new seed could not open an existing
 * envelope.
 */
#include "auth/passkey_key.h"

#include <cstring>
#include <string>

#include "auth/hex_text.h"
#include "auth/vault_credentials.h"
#include "common/aes_gcm.h"
#include "common/sha256.h"

namespace kestry::auth {
namespace {

constexpr std::size_t kSeedSize = 32;
constexpr std::size_t kSaltSize = 16;

std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The seed as stored, created when the store holds none.
Result<SecretBytes> device_seed(platform::CredentialStore& store) {
  auto read = store.read(kVaultCredentialService, kPasskeySeedAccount);
  // A failed read must not fall through to creating a seed: writing over one that exists would
  // leave the envelopes sealed under it impossible to open.
  if (!read) return fail("Failed to access OS secure store for Passkey: " + read.message());
  if (*read) {
    auto seed = decode_credential_text((*read)->view());
    if (!seed) return fail("Invalid Passkey seed material: " + seed.message());
    return seed;
  }
  auto seed = random_bytes(kSeedSize);
  if (!seed) return seed.error();
  // Stored before anything is sealed with it, so a failed write cannot leave an envelope whose
  // seed is lost.
  if (auto stored =
          store.write(kVaultCredentialService, kPasskeySeedAccount, credential_text(seed->span()));
      !stored) {
    return fail("Failed to access OS secure store for Passkey: " + stored.message());
  }
  return seed;
}

}  // namespace

SecretBytes derive_passkey_wrap_key(std::span<const std::uint8_t> seed,
                                    std::span<const std::uint8_t> salt, std::string_view rp_id) {
  // Enrolment and unlock both depend on this order of parts. With the 12 bytes of "kestry.vault",
  // a 16-byte salt and a 32-byte seed, 60 bytes are hashed. The buffer is a SecretBytes because it
  // contains the seed.
  SecretBytes message(rp_id.size() + salt.size() + seed.size());
  std::uint8_t* at = message.data();
  std::memcpy(at, rp_id.data(), rp_id.size());
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!salt.empty()) std::memcpy(at + rp_id.size(), salt.data(), salt.size());
  if (!seed.empty()) std::memcpy(at + rp_id.size() + salt.size(), seed.data(), seed.size());
  Sha256Digest digest = sha256(text_of(message.span()));
  SecretBytes key(digest);
  // The digest is the wrap key itself, so this copy is wiped once `key` has its own.
  wipe_bytes(digest);
  return key;
}

std::string passkey_credential_id(std::span<const std::uint8_t> seed) {
  return sha256_hex(text_of(seed));
}

Result<PasskeyEnvelope> enroll_passkey(platform::CredentialStore& store, const MasterKey& key) {
  auto salt = random_bytes(kSaltSize);
  if (!salt) return salt.error();
  auto seed = device_seed(store);
  if (!seed) return seed.error();
  const SecretBytes wrap = derive_passkey_wrap_key(seed->span(), salt->span(), kPasskeyRpId);
  auto sealed = aes_gcm_encrypt(wrap.span(), text_of(key.bytes()));
  if (!sealed) return sealed.error();
  PasskeyEnvelope envelope;
  envelope.enabled = true;
  envelope.rp_id = kPasskeyRpId;
  envelope.salt_hex = to_hex(salt->span());
  envelope.nonce_hex = to_hex(sealed->nonce);
  envelope.ciphertext_hex =
      to_hex({reinterpret_cast<const std::uint8_t*>(sealed->ciphertext.data()),
              sealed->ciphertext.size()});
  envelope.credential_id_hex = passkey_credential_id(seed->span());
  return envelope;
}

Result<PasskeyKey> unlock_with_passkey_key(platform::CredentialStore& store,
                                           const PasskeyEnvelope& envelope) {
  if (!envelope.enabled) return fail("Passkey authentication is not enabled for this workspace");
  auto salt = from_hex(envelope.salt_hex);
  if (!salt) return fail("Invalid Passkey salt in metadata: " + salt.message());
  auto nonce = from_hex(envelope.nonce_hex);
  if (!nonce) return fail("Invalid Passkey nonce in metadata: " + nonce.message());
  auto ciphertext = from_hex(envelope.ciphertext_hex);
  if (!ciphertext) return fail("Invalid Passkey ciphertext in metadata: " + ciphertext.message());
  auto read = store.read(kVaultCredentialService, kPasskeySeedAccount);
  // A store that fails and a store without a seed get the same answer here.
  if (!read || !*read) return fail("Passkey credential not found on this device");
  auto seed = decode_credential_text((*read)->view());
  if (!seed) return fail("Corrupted Passkey credential: " + seed.message());
  std::optional<std::string> rewritten_id;
  // An envelope without an identifier skips this check, and a wrong seed then shows as a failed
  // decryption. An identifier that is the seed's own text is accepted and its hash handed back for
  // the caller to save; one that matches neither form is refused before decrypting.
  if (envelope.credential_id_hex) {
    const std::string& named = *envelope.credential_id_hex;
    const std::string hashed = passkey_credential_id(seed->span());
    if (named == credential_text(seed->span()).view()) {
      rewritten_id = hashed;
    } else if (named != hashed) {
      return fail("Passkey credential ID does not match enrolled device credential");
    }
  }
  const SecretBytes wrap = derive_passkey_wrap_key(seed->span(), salt->span(), envelope.rp_id);
  auto key = decrypt_master_key(wrap.span(), text_of(ciphertext->span()), nonce->span());
  if (!key) return key.error();
  return PasskeyKey{std::move(*key), std::move(rewritten_id)};
}

void remove_passkey_seed(platform::CredentialStore& store) {
  (void)store.remove(kVaultCredentialService, kPasskeySeedAccount);
}

}  // namespace kestry::auth
