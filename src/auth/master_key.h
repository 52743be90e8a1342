// The vault's master key: 32 random bytes that seal the database image, the blob files and the
// op-log frames. It lives only in self-wiping storage; the process-wide slot holds the key of
// the unlocked vault for the readers that seal and open data (through db/master_key_cell.h).
//
// The slot is filled and emptied together with the session key (auth/auth_state.h); readers
// get a copy, which wipes itself when dropped.
//
// Thread-safety: the slot has its own mutex, held only while a key is copied in or out; the
// other functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::auth {

inline constexpr std::size_t kMasterKeySize = 32;

class MasterKey {
 public:
  MasterKey(MasterKey&&) noexcept = default;
  MasterKey& operator=(MasterKey&&) noexcept = default;

  std::span<const std::uint8_t> bytes() const { return bytes_.span(); }
  // An explicit copy, so that no second key appears by accident.
  MasterKey copy() const { return MasterKey(SecretBytes(bytes_.span())); }

 private:
  friend Result<MasterKey> master_key_from_bytes(std::span<const std::uint8_t> bytes);
  explicit MasterKey(SecretBytes bytes) : bytes_(std::move(bytes)) {}
  SecretBytes bytes_;
};

// Fails with "Invalid Master Encryption Key length" unless `bytes` holds exactly 32 bytes. The
// caller still owns (and wipes) `bytes`.
Result<MasterKey> master_key_from_bytes(std::span<const std::uint8_t> bytes);

// A new key from the operating system's random source.
Result<MasterKey> generate_master_key();

// `count` bytes from the operating system's secure random source; fails with "Random source
// unavailable" when it cannot give them.
Result<SecretBytes> random_bytes(std::size_t count);

// Opens a sealed master key (ciphertext with its tag appended) under a key-encryption key. Fails
// with the texts of `aes_gcm_decrypt`, or "Invalid Master Encryption Key length" when what was
// sealed is not a key.
Result<MasterKey> decrypt_master_key(std::span<const std::uint8_t> kek, std::string_view ciphertext,
                                     std::span<const std::uint8_t> nonce);

// The process-wide slot. Filling overwrites a held key with zeros first.
std::optional<MasterKey> get_active_master_key();
void fill_active_master_key(const MasterKey& key);
void empty_active_master_key();

// Equality of two byte strings in time that does not depend on where they differ.
bool constant_time_equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace kestry::auth
