/*
 * Seals and opens byte strings with AES-256-GCM through OpenSSL's EVP calls. Sealing draws a
 * nonce, encrypts, and appends the tag to the ciphertext. Opening runs through `AesGcmOpening` in
 * a fixed order: `begin`, `associate` if there is associated data, `update` for the body, then
 * `finish`, which alone decides whether the plaintext is genuine. The whole-string and in-place
 * functions are both built on that class. Failed OpenSSL calls empty the thread's error queue, so
 * a later failure does not report an old cause.
 */
#include "common/aes_gcm.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace kestry {
namespace {

// The text for whole ciphertexts: `open_detached` puts it in place of whatever `AesGcmOpening`
// reported.
constexpr std::string_view kDecryptFailed =
    "Decryption failed: incorrect credential or corrupted ciphertext";
constexpr std::string_view kTagMismatch =
    "Decryption failed: authentication tag mismatch or corrupted ciphertext";

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// OpenSSL's own text for the last error on this thread, or `fallback`.
std::string openssl_cause(const char* fallback) {
  // Takes the oldest queued error; the clear then drops the rest, which would otherwise show up as
  // the cause of some later failure.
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
  // RAND_bytes reports failure as 0 or -1, hence the comparison with 1. On failure the zero-filled
  // nonce is not returned.
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
    return encrypt_failed("random source unavailable");
  return nonce;
}

Result<AesGcmSealed> aes_gcm_encrypt(std::span<const std::uint8_t> key,
                                     std::string_view plaintext) {
  // The span carries any length, but OpenSSL gets only a pointer and reads 32 bytes from it; a
  // shorter key would be read past its end.
  if (key.size() != kAes256KeySize) return fail("AES-256-GCM encryption failed: invalid key size");
  auto nonce = aes_gcm_random_nonce();
  if (!nonce) return nonce.error();
  auto ciphertext = aes_gcm_encrypt_with(key, *nonce, {}, plaintext);
  if (!ciphertext) return ciphertext.error();
  // The nonce is not part of `ciphertext`; the caller has to store both, since opening needs the
  // same nonce.
  return AesGcmSealed{*nonce, std::move(*ciphertext)};
}

Result<std::string> aes_gcm_encrypt_with(std::span<const std::uint8_t> key,
                                         const AesGcmNonce& nonce, std::string_view associated,
                                         std::string_view plaintext) {
  if (key.size() != kAes256KeySize) return fail("AES-256-GCM encryption failed: invalid key size");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return encrypt_failed("out of memory");
  // No nonce length is set, so GCM's default of 12 bytes applies, which is what `AesGcmNonce`
  // holds.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1)
    return encrypt_failed("cipher set-up failed");
  // A null output pointer tells EVP that the input is associated data: covered by the tag, not
  // encrypted. It has to go in before any plaintext. Empty data skips the loop.
  for (std::size_t offset = 0; offset < associated.size(); offset += kMaxChunk) {
    const std::size_t chunk = std::min(kMaxChunk, associated.size() - offset);
    int n = 0;
    if (EVP_EncryptUpdate(ctx.get(), nullptr, &n, bytes_of(associated) + offset,
                          static_cast<int>(chunk)) != 1)
      return encrypt_failed("associated data step failed");
  }

  // GCM ciphertext is as long as its plaintext, so one allocation holds both parts: 100 bytes of
  // plaintext need 116.
  std::string sealed(plaintext.size() + kAesGcmTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  std::size_t written = 0;
  // With a 32-bit int, 3,000,000,000 bytes go through as two chunks of 1,073,741,823 and one of
  // 852,516,354; the context carries the cipher state from one to the next.
  for (std::size_t offset = 0; offset < plaintext.size(); offset += kMaxChunk) {
    const std::size_t chunk = std::min(kMaxChunk, plaintext.size() - offset);
    int n = 0;
    if (EVP_EncryptUpdate(ctx.get(), out + written, &n, bytes_of(plaintext) + offset,
                          static_cast<int>(chunk)) != 1)
      return encrypt_failed("encryption step failed");
    written += static_cast<std::size_t>(n);
  }
  int n = 0;
  // GCM has no padding, so this adds no bytes, but it completes the tag and must therefore come
  // before the tag is read.
  if (EVP_EncryptFinal_ex(ctx.get(), out + written, &n) != 1)
    return encrypt_failed("final encryption step failed");
  written += static_cast<std::size_t>(n);
  // The tag goes straight behind the ciphertext: for 100 bytes of plaintext, `written` is 100 and
  // the tag fills bytes 100 to 115.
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

namespace {

// Opens `body` under `tag`; the plaintext is handed out only once the tag has matched (until
// then it sits in a buffer that wipes itself).
Result<SecretBytes> open_detached(std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> nonce, std::string_view associated,
                                  std::span<const std::uint8_t> body,
                                  std::span<const std::uint8_t> tag, std::string_view failure) {
  auto opening = AesGcmOpening::begin(key, nonce);
  SecretBytes plain(body.size());
  // The short circuit matters: `opening` may hold an error and must not be dereferenced then, and
  // `finish` has to run last. Each failure gives the same text, so the result does not tell which
  // step refused.
  if (!opening || !opening->associate(associated) || !opening->update(body, plain.span()) ||
      !opening->finish(tag)) {
    return fail(std::string(failure));
  }
  return plain;
}

}  // namespace

Result<SecretBytes> aes_gcm_decrypt_with(std::span<const std::uint8_t> key,
                                         std::string_view ciphertext,
                                         std::span<const std::uint8_t> nonce,
                                         std::string_view associated) {
  // Both sizes are checked here to keep their own messages; `open_detached` would turn them into
  // the general failure text.
  if (nonce.size() != kAesGcmNonceSize) return fail("Invalid nonce size");
  if (key.size() != kAes256KeySize) return fail("Invalid key size");
  // Keeps the subtraction below from wrapping. Exactly 16 bytes is valid input: an empty body
  // whose tag is still checked.
  if (ciphertext.size() < kAesGcmTagSize) return fail(std::string(kDecryptFailed));
  const std::size_t body_size = ciphertext.size() - kAesGcmTagSize;
  const std::span<const std::uint8_t> sealed(bytes_of(ciphertext), ciphertext.size());
  return open_detached(key, nonce, associated, sealed.first(body_size), sealed.subspan(body_size),
                       kDecryptFailed);
}

namespace {

// Counter mode applies one key stream both ways: encrypting what a failed decryption left puts
// the ciphertext back.
void restore_ciphertext(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                        std::span<std::uint8_t> bytes) {
  // The same key and nonce restart the key stream at its first byte, so `bytes` must begin where
  // the sealed body began. The sizes were already checked by `begin` in the caller.
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1) {
    ERR_clear_error();
    return;
  }
  for (std::size_t offset = 0; offset < bytes.size(); offset += kMaxChunk) {
    const std::size_t chunk = std::min(kMaxChunk, bytes.size() - offset);
    int n = 0;
    (void)EVP_EncryptUpdate(ctx.get(), bytes.data() + offset, &n, bytes.data() + offset,
                            static_cast<int>(chunk));
  }
  ERR_clear_error();
}

}  // namespace

// Defined here because the header only forward-declares the context type and so needs no OpenSSL
// include.
void AesGcmOpening::ContextFree::operator()(evp_cipher_ctx_st* ctx) const {
  EVP_CIPHER_CTX_free(ctx);
}

Result<AesGcmOpening> AesGcmOpening::begin(std::span<const std::uint8_t> key,
                                           std::span<const std::uint8_t> nonce) {
  if (nonce.size() != kAesGcmNonceSize) return fail("Invalid nonce size");
  if (key.size() != kAes256KeySize) return fail(std::string(kTagMismatch));
  // The object owns the context before anything is checked, so a failed set-up frees it on return.
  AesGcmOpening opening(EVP_CIPHER_CTX_new());
  if (!opening.ctx_ || EVP_DecryptInit_ex(opening.ctx_.get(), EVP_aes_256_gcm(), nullptr,
                                          key.data(), nonce.data()) != 1) {
    ERR_clear_error();
    return fail(std::string(kTagMismatch));
  }
  return opening;
}

Status AesGcmOpening::associate(std::string_view associated) {
  for (std::size_t done = 0; done < associated.size();) {
    const std::size_t chunk = std::min(kMaxChunk, associated.size() - done);
    int n = 0;
    if (EVP_DecryptUpdate(ctx_.get(), nullptr, &n, bytes_of(associated) + done,
                          static_cast<int>(chunk)) != 1) {
      ERR_clear_error();
      return fail(std::string(kTagMismatch));
    }
    done += chunk;
  }
  return {};
}

Status AesGcmOpening::update(std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plain) {
  // EVP is not told how long `plain` is and writes one byte for each byte read, so a short output
  // must be refused before the first call.
  if (plain.size() < sealed.size()) return fail(std::string(kTagMismatch));
  for (std::size_t done = 0; done < sealed.size();) {
    const std::size_t chunk = std::min(kMaxChunk, sealed.size() - done);
    int n = 0;
    // `sealed` and `plain` may be the same memory, as in `aes_gcm_decrypt_in_place`. The context
    // keeps its place in the key stream between calls, so pieces of any length join up if given in
    // order.
    if (EVP_DecryptUpdate(ctx_.get(), plain.data() + done, &n, sealed.data() + done,
                          static_cast<int>(chunk)) != 1) {
      ERR_clear_error();
      return fail(std::string(kTagMismatch));
    }
    done += chunk;
  }
  return {};
}

Status AesGcmOpening::finish(std::span<const std::uint8_t> tag) {
  // Must precede the copy, which reads 16 bytes whatever the span's length.
  if (tag.size() != kAesGcmTagSize) return fail(std::string(kTagMismatch));
  // The ctrl call takes a non-const pointer, so it gets a copy rather than the caller's tag.
  std::array<unsigned char, kAesGcmTagSize> expected{};
  std::copy_n(tag.data(), expected.size(), expected.data());
  unsigned char scratch[kAesGcmTagSize];
  int n = 0;
  // The expected tag has to be set before the final call, which compares it with the computed one
  // and fails on a difference. GCM leaves no bytes to output there, so `scratch` is just a valid
  // pointer.
  if (EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(expected.size()),
                          expected.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx_.get(), scratch, &n) != 1) {
    ERR_clear_error();
    return fail(std::string(kTagMismatch));
  }
  return {};
}

Status aes_gcm_decrypt_in_place(std::span<const std::uint8_t> key, std::span<std::uint8_t> buffer,
                                std::span<const std::uint8_t> nonce,
                                std::span<const std::uint8_t> tag) {
  auto opening = AesGcmOpening::begin(key, nonce);
  if (!opening) return opening.error();
  // One pass over the buffer itself: an image of 100 MB is neither copied nor held twice.
  std::size_t done = 0;
  Status opened;
  // An empty buffer skips the loop and still has its tag checked. Until the function returns, the
  // buffer may hold plaintext that is not yet authenticated, so nobody else may read it.
  while (opened && done < buffer.size()) {
    // Capped at `kMaxChunk` so that each `update` makes a single EVP call, and `done` counts
    // exactly the pieces that were opened.
    const auto piece = buffer.subspan(done, std::min(kMaxChunk, buffer.size() - done));
    opened = opening->update(piece, piece);
    if (opened) done += piece.size();
  }
  if (opened) opened = opening->finish(tag);
  // Re-encrypts only the first `done` bytes; running it over bytes that are still ciphertext would
  // garble them.
  if (!opened) restore_ciphertext(key, nonce, buffer.first(done));
  return opened;
}

}  // namespace kestry
