/*
 * Builds the text a release signature covers and checks such a signature with OpenSSL. The caller
 * builds the text from the manifest's values and passes it to the verifier together with the
 * Base64 key and signature. The key test is shared, so a key refused at verification would also
 * have been refused by the earlier settings check.
 */
#include "net/update/release_signature.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>

#include "common/base64.h"

namespace kestry::net {

std::string signed_release_text(std::string_view version, std::string_view platform,
                                uint64_t size, std::string_view sha256) {
  // Field order and line feeds are part of what was signed; changing any of it makes existing
  // signatures fail.
  return fmt::format("kestry-update 1\n{}\n{}\n{}\n{}\n", version, platform, size, sha256);
}

namespace {

std::optional<std::string> public_key_bytes(std::string_view public_key) {
  // Base64 turns 32 bytes into 11 groups of four, hence 44 characters. The decoded size is tested
  // as well, since 44 characters can also hold 31 or 33 bytes.
  auto bytes = public_key.size() == 44 ? decode_base64(public_key) : std::nullopt;
  if (!bytes || bytes->size() != 32) return std::nullopt;
  return bytes;
}

constexpr const char* kBadKey = "the update public key is not a 32-byte Ed25519 key in Base64";

}  // namespace

Result<void> check_update_public_key(std::string_view public_key) {
  if (!public_key_bytes(public_key)) return fail(kBadKey);
  return {};
}

Result<void> verify_release_signature(std::string_view public_key, std::string_view text,
                                      std::string_view signature) {
  auto key_bytes = public_key_bytes(public_key);
  if (!key_bytes) return fail(kBadKey);
  auto signature_bytes = decode_base64(signature);
  if (!signature_bytes || signature_bytes->size() != 64) {
    return fail("the release signature is not a 64-byte Ed25519 signature in Base64");
  }
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(key_bytes->data()),
                                  key_bytes->size()),
      EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  // The digest argument is null because Ed25519 does its own hashing; OpenSSL rejects a digest
  // named here. The null tests come first so the call never gets a missing key or context.
  if (!key || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return fail("the update public key cannot be used");
  }
  const int verdict = EVP_DigestVerify(
      context.get(), reinterpret_cast<const unsigned char*>(signature_bytes->data()),
      signature_bytes->size(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // Only 1 means a match; 0 and negative values are both failures, so testing for non-zero would
  // accept errors.
  if (verdict != 1) return fail("the release signature does not verify");
  return {};
}

}  // namespace kestry::net
