/*
 * Checks the byte layout of a blob file and what decoding does with sound and damaged input.
 * Encoding without a key gives a fixed header followed by the text, so those bytes can be compared
 * exactly; encoding with a key differs from run to run and is checked by its length, its flag byte
 * and a round trip. A table of files then pairs each input and key with the expected content or
 * error text.
 */
#include "workspace/blob_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scoped_master_key.h"
#include "workspace/blob_format.h"

namespace kestry::workspace {
namespace {

using test::test_key;

// Builds the plain form by hand, independent of the encoder: 4 magic bytes and 13 zero bytes make
// the 17-byte header, with the flag at index 4.
std::string plain_file(std::string_view content) {
  return std::string("KYBL") + std::string(13, '\0') + std::string(content);
}

TEST(BlobFile, PlainFormIsHeaderAndContent) {
  auto empty = encode_blob_file("", nullptr);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, plain_file(""));
  EXPECT_EQ(empty->size(), kBlobHeaderSize);
  EXPECT_EQ(*encode_blob_file("data:image/png;base64,AA==", nullptr),
            plain_file("data:image/png;base64,AA=="));
}

TEST(BlobFile, SealedFormRoundTripsWithFreshNonces) {
  const SecretBytes key = test_key(1);
  auto first = encode_blob_file("text", &key);
  auto second = encode_blob_file("text", &key);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->substr(0, 5), std::string("KYBL\x01", 5));
  // Sealing adds 16 bytes to the text: 17 + 4 + 16 = 37.
  EXPECT_EQ(first->size(), kBlobHeaderSize + 4 + 16);
  EXPECT_EQ(*decode_blob_file(*first, &key), "text");
  // A plain file opens the same with or without a key.
  EXPECT_EQ(*decode_blob_file(plain_file("p"), &key), "p");
}

TEST(BlobFile, DecodeRefusesDamagedLockedAndForeignFiles) {
  const SecretBytes key = test_key(1);
  const SecretBytes other = test_key(2);
  const std::string sealed = *encode_blob_file("text", &key);
  // Starts from a sound plain file, so the flag is the sole difference.
  std::string flag_two = plain_file("x");
  flag_two[4] = 2;
  struct Case {
    const char* name;
    std::string file;
    const SecretBytes* key;
    std::string expected;  // content, or the error text
    bool ok;
  };
  // The first case has 4 + 12 = 16 bytes, one short of a header; 17 bytes are already a valid
  // empty file.
  const std::vector<Case> cases = {
      {"SixteenBytesIsTruncated", std::string("KYBL") + std::string(12, '\0'), nullptr,
       "Blob file is truncated or corrupted", false},
      {"EmptyFileIsTruncated", "", nullptr, "Blob file is truncated or corrupted", false},
      {"SeventeenBytePlainIsEmpty", plain_file(""), nullptr, "", true},
      {"OtherMagic", "KYBX" + std::string(13, '\0'), nullptr, "Invalid blob file header magic",
       false},
      {"UnknownFlagReadsAsPlain", flag_two, nullptr, "x", true},
      {"SealedWithoutKey", sealed, nullptr, "Cannot decrypt blob: workspace is locked", false},
      {"SealedWithOtherKey", sealed, &other,
       "Decryption failed: incorrect credential or corrupted ciphertext", false},
      {"SealedCutShort", sealed.substr(0, sealed.size() - 1), &key,
       "Decryption failed: incorrect credential or corrupted ciphertext", false},
  };
  for (const auto& c : cases) {
    auto decoded = decode_blob_file(c.file, c.key);
    // Stops before the value of a failed result could be read.
    ASSERT_EQ(decoded.ok(), c.ok) << c.name;
    EXPECT_EQ(c.ok ? *decoded : decoded.message(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kestry::workspace
