// AES-256-GCM, the one cipher of the vault: the database image, blob files and op-log frames are
// sealed with it under the vault's master key.
//
// Every sealing draws a fresh 96-bit nonce from the operating system's random source, so the
// same plaintext sealed twice gives different bytes. Only op-log frames bind associated data (their
// header), through the `_with` forms that also take the nonce from the caller. The 16-byte
// authentication tag travels appended to the ciphertext; a wrong key and damaged bytes fail the
// same check and give the same message.
//
// Thread-safety: pure functions; may be called from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret.h"

struct evp_cipher_ctx_st;

namespace kestry {

inline constexpr std::size_t kAes256KeySize = 32;
inline constexpr std::size_t kAesGcmNonceSize = 12;
inline constexpr std::size_t kAesGcmTagSize = 16;

using AesGcmNonce = std::array<std::uint8_t, kAesGcmNonceSize>;

struct AesGcmSealed {
  AesGcmNonce nonce{};
  std::string ciphertext;  // the sealed bytes with the tag appended
};

// Seals `plaintext` under a 32-byte `key`. Fails with "AES-256-GCM encryption failed: <cause>".
Result<AesGcmSealed> aes_gcm_encrypt(std::span<const std::uint8_t> key,
                                     std::string_view plaintext);

// Opens `ciphertext` (tag appended) sealed under `key` with `nonce`. Fails with
// "Invalid nonce size" for a nonce that is not 12 bytes, "Invalid key size" for a key that is not
// 32 bytes, and "Decryption failed: incorrect credential or corrupted ciphertext" when the tag
// does not match (wrong key, damaged or cut bytes). The plaintext comes in a self-wiping buffer.
Result<SecretBytes> aes_gcm_decrypt(std::span<const std::uint8_t> key, std::string_view ciphertext,
                                    std::span<const std::uint8_t> nonce);

// Opens `buffer` (the ciphertext alone) sealed under `key` with `nonce` and the detached 16-byte
// `tag`, without associated data: for large images, whose plaintext then takes the place of
// the ciphertext. The buffer changes only once the tag has matched. Fails with "Invalid nonce
// size", or "Decryption failed: authentication tag mismatch or corrupted ciphertext" (also for a
// key or tag of the wrong size), and then leaves the buffer as it was.
Status aes_gcm_decrypt_in_place(std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer,
                                std::span<const std::uint8_t> nonce,
                                std::span<const std::uint8_t> tag);

// Opens a large sealed body piece by piece, without associated data, for a caller that puts each
// piece where it belongs as it goes (the vault's database image, into the memory database) rather
// than holding the whole plaintext in one more buffer. Nothing handed out is authenticated until
// `finish` has matched the tag: the caller keeps the pieces where it can wipe them, and wipes them
// when `finish` fails. Failures say "Invalid nonce size", or "Decryption failed: authentication
// tag mismatch or corrupted ciphertext" (also for a key or tag of the wrong size).
class AesGcmOpening {
 public:
  static Result<AesGcmOpening> begin(std::span<const std::uint8_t> key,
                                     std::span<const std::uint8_t> nonce);
  // Bytes the tag also covers; before the first piece.
  Status associate(std::string_view associated);
  // Opens `sealed` into `plain`, which is at least as long; pieces follow each other in order.
  Status update(std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plain);
  Status finish(std::span<const std::uint8_t> tag);

 private:
  struct ContextFree {
    void operator()(evp_cipher_ctx_st* ctx) const;
  };
  explicit AesGcmOpening(evp_cipher_ctx_st* ctx) : ctx_(ctx) {}
  std::unique_ptr<evp_cipher_ctx_st, ContextFree> ctx_;
};

// 12 bytes from the operating system's random source. Fails with
// "AES-256-GCM encryption failed: random source unavailable".
Result<AesGcmNonce> aes_gcm_random_nonce();

// Seals `plaintext` under `key` and `nonce`, authenticating `associated` as well; a nonce must
// never be used twice with one key. Fails as `aes_gcm_encrypt`.
Result<std::string> aes_gcm_encrypt_with(std::span<const std::uint8_t> key,
                                         const AesGcmNonce& nonce, std::string_view associated,
                                         std::string_view plaintext);

// Opens what `aes_gcm_encrypt_with` sealed; fails as `aes_gcm_decrypt`, also when `associated`
// differs from the bytes it was sealed with.
Result<SecretBytes> aes_gcm_decrypt_with(std::span<const std::uint8_t> key,
                                         std::string_view ciphertext,
                                         std::span<const std::uint8_t> nonce,
                                         std::string_view associated);

}  // namespace kestry
