#include "common/aes_gcm.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace kestry {
namespace {

constexpr std::string_view kDecryptFailed =
    "Decryption failed: incorrect credential or corrupted ciphertext";

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// OpenSSL's own text for the last error on this thread, or `fallback`.
std::string openssl_cause(const char* fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

Error encrypt_failed(const char* fallback) {
  return fail("AES-256-GCM encryption failed: " + openssl_cause(fallback));
}

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// EVP takes int lengths; longer inputs go through in chunks.
constexpr std::size_t kMaxChunk = INT_MAX / 2;

}  // namespace

Result<AesGcmNonce> aes_gcm_random_nonce() {
  AesGcmNonce nonce{};
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
    return encrypt_failed("random source unavailable");
  return nonce;
}

Result<AesGcmSealed> aes_gcm_encrypt(std::span<const std::uint8_t> key,
                                     std::string_view plaintext) {
  if (key.size() != kAes256KeySize) return fail("AES-256-GCM encryption failed: invalid key size");
  auto nonce = aes_gcm_random_nonce();
  if (!nonce) return nonce.error();
  auto ciphertext = aes_gcm_encrypt_with(key, *nonce, {}, plaintext);
  if (!ciphertext) return ciphertext.error();
  return AesGcmSealed{*nonce, std::move(*ciphertext)};
}

Result<std::string> aes_gcm_encrypt_with(std::span<const std::uint8_t> key,
                                         const AesGcmNonce& nonce, std::string_view associated,
                                         std::string_view plaintext) {
  if (key.size() != kAes256KeySize) return fail("AES-256-GCM encryption failed: invalid key size");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return encrypt_failed("out of memory");
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1)
    return encrypt_failed("cipher set-up failed");
  for (std::size_t offset = 0; offset < associated.size(); offset += kMaxChunk) {
    const std::size_t chunk = std::min(kMaxChunk, associated.size() - offset);
    int n = 0;
    if (EVP_EncryptUpdate(ctx.get(), nullptr, &n, bytes_of(associated) + offset,
                          static_cast<int>(chunk)) != 1)
      return encrypt_failed("associated data step failed");
  }

  std::string sealed(plaintext.size() + kAesGcmTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < plaintext.size(); offset += kMaxChunk) {
    const std::size_t chunk = std::min(kMaxChunk, plaintext.size() - offset);
    int n = 0;
    if (EVP_EncryptUpdate(ctx.get(), out + written, &n, bytes_of(plaintext) + offset,
                          static_cast<int>(chunk)) != 1)
      return encrypt_failed("encryption step failed");
    written += static_cast<std::size_t>(n);
  }
  int n = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), out + written, &n) != 1)
    return encrypt_failed("final encryption step failed");
  written += static_cast<std::size_t>(n);
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kAesGcmTagSize),
                          out + written) != 1)
    return encrypt_failed("tag could not be read");
  sealed.resize(written + kAesGcmTagSize);
  return sealed;
}

Result<SecretBytes> aes_gcm_decrypt(std::span<const std::uint8_t> key, std::string_view ciphertext,
                                    std::span<const std::uint8_t> nonce) {
  return aes_gcm_decrypt_with(key, ciphertext, nonce, {});
}

Result<SecretBytes> aes_gcm_decrypt_with(std::span<const std::uint8_t> key,
                                         std::string_view ciphertext,
                                         std::span<const std::uint8_t> nonce,
                                         std::string_view associated) {
  if (nonce.size() != kAesGcmNonceSize) return fail("Invalid nonce size");
  if (key.size() != kAes256KeySize) return fail("Invalid key size");
  if (ciphertext.size() < kAesGcmTagSize) return fail(std::string(kDecryptFailed));

  const std::string_view body = ciphertext.substr(0, ciphertext.size() - kAesGcmTagSize);
  std::array<unsigned char, kAesGcmTagSize> tag{};
  std::copy_n(bytes_of(ciphertext) + body.size(), tag.size(), tag.data());

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1) {
    ERR_clear_error();
    return fail(std::string(kDecryptFailed));
  }
  for (std::size_t offset = 0; offset < associated.size(); offset += kMaxChunk) {
    const std::size_t chunk = std::min(kMaxChunk, associated.size() - offset);
    int n = 0;
    if (EVP_DecryptUpdate(ctx.get(), nullptr, &n, bytes_of(associated) + offset,
                          static_cast<int>(chunk)) != 1) {
      ERR_clear_error();
      return fail(std::string(kDecryptFailed));
    }
  }
  SecretBytes plain(body.size());
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < body.size(); offset += kMaxChunk) {
    const std::size_t chunk = std::min(kMaxChunk, body.size() - offset);
    int n = 0;
    if (EVP_DecryptUpdate(ctx.get(), plain.data() + written, &n, bytes_of(body) + offset,
                          static_cast<int>(chunk)) != 1) {
      ERR_clear_error();
      return fail(std::string(kDecryptFailed));
    }
    written += static_cast<std::size_t>(n);
  }
  // GCM's final step writes no bytes; the scratch keeps a null pointer out of it when the
  // plaintext is empty.
  unsigned char scratch[kAesGcmTagSize];
  int n = 0;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                          tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), scratch, &n) != 1) {
    // `plain` wipes the unauthenticated bytes as it goes.
    ERR_clear_error();
    return fail(std::string(kDecryptFailed));
  }
  return plain;
}

}  // namespace kestry
