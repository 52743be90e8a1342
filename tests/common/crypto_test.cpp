/*
 * Checks SHA-256 against known digests and AES-256-GCM by sealing text and opening it again,
 * intact or damaged. There are two ways to open: one returns the plaintext in a new buffer, the
 * other decrypts inside the caller's buffer. Sealed text carries its 16-byte tag at the end, while
 * the in-place form takes body and tag apart, so its test splits the sealed text first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/aes_gcm.h"
#include "common/sha256.h"

namespace kestry {
namespace {

std::vector<std::uint8_t> key_of(std::uint8_t fill) { return std::vector<std::uint8_t>(32, fill); }

std::string text_of(const SecretBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The explicit length keeps the zero byte and the "b" after it, which a plain literal would
  // drop. A digest of 32 bytes gives 64 hex digits whatever the input.
  EXPECT_EQ(sha256_hex(std::string("a\0b", 3)).size(), 64u);
}

TEST(AesGcm, RoundTripsWithFreshNonces) {
  const auto key = key_of(7);
  // Empty text is a valid input: its ciphertext is the 16-byte tag alone.
  for (const std::string& plain :
       {std::string(), std::string("hello"), std::string(100000, 'x')}) {
    auto first = aes_gcm_encrypt(key, plain);
    auto second = aes_gcm_encrypt(key, plain);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ciphertext.size(), plain.size() + kAesGcmTagSize);
    // Reusing a nonce under the same key breaks GCM, so sealing the same text twice must give two
    // nonces.
    EXPECT_NE(first->nonce, second->nonce);
    auto opened = aes_gcm_decrypt(key, first->ciphertext, first->nonce);
    ASSERT_TRUE(opened) << opened.message();
    EXPECT_EQ(text_of(*opened), plain);
  }
}

TEST(AesGcm, RefusesWrongKeyDamageAndBadSizes) {
  const auto key = key_of(1);
  auto sealed = aes_gcm_encrypt(key, "secret text");
  ASSERT_TRUE(sealed);
  // A wrong key, a flipped bit and a cut-off ciphertext share one message, so a caller cannot tell
  // them apart by it.
  const std::string failed = "Decryption failed: incorrect credential or corrupted ciphertext";

  EXPECT_EQ(aes_gcm_decrypt(key_of(2), sealed->ciphertext, sealed->nonce).message(), failed);
  std::string flipped = sealed->ciphertext;
  flipped[3] ^= 1;
  EXPECT_EQ(aes_gcm_decrypt(key, flipped, sealed->nonce).message(), failed);
  // 15 bytes are too few to hold even the tag.
  EXPECT_EQ(aes_gcm_decrypt(key, sealed->ciphertext.substr(0, 15), sealed->nonce).message(),
            failed);
  const std::vector<std::uint8_t> short_nonce(11, 0);
  EXPECT_EQ(aes_gcm_decrypt(key, sealed->ciphertext, short_nonce).message(), "Invalid nonce size");
  // 16 bytes would be a valid AES-128 key, but no other key size than 32 bytes is implied by the
  // name in the message, and this one is refused.
  EXPECT_EQ(aes_gcm_encrypt(std::vector<std::uint8_t>(16, 0), "x").message(),
            "AES-256-GCM encryption failed: invalid key size");
}

}  // namespace
}  // namespace kestry

namespace kestry {
namespace {

TEST(AesGcm, InPlaceOpensOnlyAfterTheTagMatches) {
  const std::vector<std::uint8_t> key(32, 4);
  const auto sealed = aes_gcm_encrypt(key, "an image of the database");
  ASSERT_TRUE(sealed);
  // The text has 24 bytes, so the sealed form has 40: the body is the first 24 and the tag the
  // last 16.
  const std::string body = sealed->ciphertext.substr(0, sealed->ciphertext.size() - 16);
  const std::string tag = sealed->ciphertext.substr(body.size());
  const auto span_of = [](const std::string& s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  const std::string mismatch =
      "Decryption failed: authentication tag mismatch or corrupted ciphertext";
  struct Case {
    std::string what;
    std::vector<std::uint8_t> key;
    std::string body, tag;
    std::size_t nonce_size;
    std::string expected;
  };
  std::string flipped_body = body, flipped_tag = tag;
  flipped_body[3] ^= 1;
  flipped_tag[15] ^= 1;
  const std::vector<Case> cases = {
      {"intact", key, body, tag, 12, ""},
      {"ciphertext bit", key, flipped_body, tag, 12, mismatch},
      {"tag bit", key, body, flipped_tag, 12, mismatch},
      {"other key", std::vector<std::uint8_t>(32, 5), body, tag, 12, mismatch},
      {"short tag", key, body, tag.substr(0, 15), 12, mismatch},
      {"short nonce", key, body, tag, 11, "Invalid nonce size"},
  };
  for (const Case& c : cases) {
    // Decryption writes into the buffer, so each case works on its own copy.
    std::string buffer = c.body;
    std::vector<std::uint8_t> nonce(sealed->nonce.begin(), sealed->nonce.end());
    // A size of 12 leaves the nonce as it was, while 11 drops its last byte.
    nonce.resize(c.nonce_size);
    const Status opened = aes_gcm_decrypt_in_place(
        c.key, std::span(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()), nonce,
        span_of(c.tag));
    EXPECT_EQ(opened ? "" : opened.message(), c.expected) << c.what;
    // After a failure the buffer must still hold the ciphertext, so that unauthenticated plaintext
    // never reaches the caller.
    EXPECT_EQ(buffer, c.expected.empty() ? "an image of the database" : c.body) << c.what;
  }
}

}  // namespace
}  // namespace kestry
