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
  EXPECT_EQ(sha256_hex(std::string("a\0b", 3)).size(), 64u);
}

TEST(AesGcm, RoundTripsWithFreshNonces) {
  const auto key = key_of(7);
  for (const std::string& plain :
       {std::string(), std::string("hello"), std::string(100000, 'x')}) {
    auto first = aes_gcm_encrypt(key, plain);
    auto second = aes_gcm_encrypt(key, plain);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ciphertext.size(), plain.size() + kAesGcmTagSize);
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
  const std::string failed = "Decryption failed: incorrect credential or corrupted ciphertext";

  EXPECT_EQ(aes_gcm_decrypt(key_of(2), sealed->ciphertext, sealed->nonce).message(), failed);
  std::string flipped = sealed->ciphertext;
  flipped[3] ^= 1;
  EXPECT_EQ(aes_gcm_decrypt(key, flipped, sealed->nonce).message(), failed);
  EXPECT_EQ(aes_gcm_decrypt(key, sealed->ciphertext.substr(0, 15), sealed->nonce).message(),
            failed);
  const std::vector<std::uint8_t> short_nonce(11, 0);
  EXPECT_EQ(aes_gcm_decrypt(key, sealed->ciphertext, short_nonce).message(), "Invalid nonce size");
  EXPECT_EQ(aes_gcm_encrypt(std::vector<std::uint8_t>(16, 0), "x").message(),
            "AES-256-GCM encryption failed: invalid key size");
}

}  // namespace
}  // namespace kestry
