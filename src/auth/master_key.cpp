/*
 * Makes, opens, holds and compares master keys. Generated and decrypted keys both go through the
 * one length check, so neither path can yield a key of another size. The process-wide slot deals
 * in copies, so a caller may drop its key without touching the held one.
 */
#include "auth/master_key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>
#include <mutex>
#include <utility>

#include "common/aes_gcm.h"

namespace kestry::auth {
namespace {

struct ActiveSlot {
  std::mutex mutex;
  std::optional<MasterKey> key;
};

ActiveSlot& active_slot() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static ActiveSlot slot;
  return slot;
}

}  // namespace

Result<MasterKey> master_key_from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kMasterKeySize) return fail("Invalid Master Encryption Key length");
  return MasterKey(SecretBytes(bytes));
}

Result<MasterKey> generate_master_key() {
  auto bytes = random_bytes(kMasterKeySize);
  if (!bytes) return bytes.error();
  return master_key_from_bytes(bytes->span());
}

Result<SecretBytes> random_bytes(std::size_t count) {
  SecretBytes bytes(count);
  // RAND_bytes takes an int, so a larger count is refused before the cast could change its value.
  if (count > static_cast<std::size_t>(INT_MAX) ||
      RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    return fail("Random source unavailable");
  }
  return bytes;
}

Result<MasterKey> decrypt_master_key(std::span<const std::uint8_t> kek, std::string_view ciphertext,
                                     std::span<const std::uint8_t> nonce) {
  // The plaintext is a SecretBytes: it is wiped whichever way this returns.
  auto plain = aes_gcm_decrypt(kek, ciphertext, nonce);
  if (!plain) return plain.error();
  return master_key_from_bytes(plain->span());
}

std::optional<MasterKey> get_active_master_key() {
  ActiveSlot& slot = active_slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.key) return std::nullopt;
  return slot.key->copy();
}

void fill_active_master_key(const MasterKey& key) {
  // Copied before locking, so the mutex covers only the exchange.
  MasterKey copy = key.copy();
  ActiveSlot& slot = active_slot();
  std::lock_guard lock(slot.mutex);
  slot.key.reset();  // the old key wipes itself here
  slot.key.emplace(std::move(copy));
}

void empty_active_master_key() {
  ActiveSlot& slot = active_slot();
  std::lock_guard lock(slot.mutex);
  slot.key.reset();
}

bool constant_time_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // Sizes come first because CRYPTO_memcmp reads the same count from both sides.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kestry::auth
