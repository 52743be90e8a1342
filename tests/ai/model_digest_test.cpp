/*
 * Covers the two ways a model digest is checked: comparing a stored digest with the catalogue
 * entry, and hashing the file itself. The stored text must match exactly apart from letter case,
 * while the expected text for a file may also have white space around it.
 */
#include "ai/model_digest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/sha256.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::ai {
namespace {

TEST(ModelDigest, StoredDigestComparison) {
  ModelSpec entry;
  entry.sha256 = std::string(63, 'a') + "f";
  // The entry's digest is 64 characters long. One character too few, a trailing space or no stored
  // digest at all each count as no match.
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {std::string(63, 'A') + "F", true},
      {std::string(63, 'a') + "f", true},
      {std::nullopt, false},
      {std::string(62, 'a') + "f", false},
      {std::string(63, 'a') + "f ", false},
      {std::string(63, 'a') + "e", false},
  };
  for (const auto& [stored, matches] : cases) {
    EXPECT_EQ(stored_checksum_matches(stored, entry), matches) << stored.value_or("(none)");
  }
}

TEST(ModelDigest, FileDigestAgainstTheExpectedText) {
  test::TempDir dir;
  const auto file = dir.path() / "m.gguf";
  // Two blocks and a bit, so that the digest spans block boundaries.
  std::string bytes(2 * 4 * 1024 * 1024 + 3, 'q');
  bytes.replace(0, 4, "GGUF");
  test::write_file_text(file, bytes);
  const std::string digest = sha256_hex(bytes);
  std::string upper = digest;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::atomic<bool> cancel{false};
  // The answer is the computed lower-case digest, not the caller's padded upper-case text.
  EXPECT_EQ(*verify_model_sha256(file, " " + upper + "\n", cancel), digest);
  EXPECT_EQ(verify_model_sha256(file, "abc", cancel).message(),
            "SHA-256 checksum mismatch: expected abc, got " + digest + ".");
  EXPECT_EQ(verify_model_sha256(dir.path() / "none", digest, cancel).message(),
            "Failed to open model file for SHA-256 verification: No such file or directory (os "
            "error 2)");
  // File and digest are both right here, so only the flag can cause the error. It stays set, which
  // is why this check comes last.
  cancel.store(true);
  EXPECT_EQ(verify_model_sha256(file, digest, cancel).message(),
            "Model download cancelled during verification.");
}

}  // namespace
}  // namespace kestry::ai
