/*
 * Checks that a release signature holds for one exact text and one key, and which texts count as a
 * public key. Signers made by the tests supply the keys, so no fixed key is stored here.
 */
#include "net/update/release_signature.h"

#include <gtest/gtest.h>

#include "support/release_signing.h"

namespace kestry::net {
namespace {

TEST(ReleaseSignature, VerifiesOnlyTheSignedTextUnderItsKey) {
  test::ReleaseSigner signer;
  test::ReleaseSigner other;
  const std::string text = signed_release_text("0.3.9", "linux-x86_64", 1000, "ab");
  EXPECT_EQ(text, "kestry-update 1\n0.3.9\nlinux-x86_64\n1000\nab\n");
  const std::string signature = signer.sign(text);
  EXPECT_TRUE(verify_release_signature(signer.public_key(), text, signature));
  EXPECT_FALSE(verify_release_signature(other.public_key(), text, signature));
  EXPECT_FALSE(verify_release_signature(
      signer.public_key(), signed_release_text("0.3.10", "linux-x86_64", 1000, "ab"), signature));
  std::string flipped = signature;
  // Picks a letter that differs from whatever stands there, so the text is sure to change yet
  // stays within the base64 alphabet.
  flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(verify_release_signature(signer.public_key(), text, flipped));
  EXPECT_FALSE(verify_release_signature(signer.public_key(), text, "not base64"));
}

TEST(ReleaseSignature, TheKeyIsThirtyTwoBytesInBase64) {
  test::ReleaseSigner signer;
  EXPECT_TRUE(check_update_public_key(signer.public_key()));
  EXPECT_EQ(signer.public_key().size(), 44u);
  // 32 bytes take 44 base64 characters, padding included. The cases miss that by length or, at the
  // same 44, by a character outside the alphabet.
  for (const std::string bad :
       {std::string(), std::string(43, 'A'), std::string(44, 'A').replace(43, 1, "*"),
        std::string(152, 'A'), signer.public_key() + "AAAA"}) {
    EXPECT_FALSE(check_update_public_key(bad)) << bad;
  }
}

}  // namespace
}  // namespace kestry::net
