/*
 * Checks that oplog bytes can be turned from plain to sealed frames and back without losing
 * anything. The table test works in memory and feeds each stage the result of the last: seal, seal
 * again, open. The folder tests write files, convert them in place and read them back. Helpers
 * build frames that decode, frames sealed under a second key and frames with a broken body, and
 * seqs tells which sequence numbers a given key can read.
 */
#include "sync/oplog_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "sync/oplog_format.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_read_positions.h"
#include "sync_test_support.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;
using test::fixed_key;
using test::task_entry;

const auto kKey = fixed_key();
const auto kOtherKey = fixed_key(100);
// The span views kKey's bytes, so kKey has to stay defined above it: objects at namespace scope in
// one file are initialised in the order they are written.
const FrameKey kWith{std::span<const std::uint8_t>(kKey)};

std::string plain(std::uint64_t seq) {
  return *encode_oplog_frame(task_entry(seq, "t" + std::to_string(seq)), {});
}
std::string sealed_under_other_key(std::uint64_t seq) {
  return *encode_oplog_frame(task_entry(seq), std::span<const std::uint8_t>(kOtherKey));
}
// Swaps one byte for one byte just behind the header, so the frame keeps its length and only its
// body stops parsing.
std::string unparsable(std::uint64_t seq) { return plain(seq).replace(kFrameHeaderSize, 1, "["); }
std::vector<std::uint64_t> seqs(const std::string& bytes, FrameKey key) {
  std::vector<std::uint64_t> out;
  for (const auto& entry : decode_oplog_frames(bytes, key).entries) out.push_back(entry.seq);
  return out;
}

// What a file holds before, after sealing, and after opening again: decodable entries are
// re-encoded; what does not decode is carried over byte for byte.
TEST(OplogRewrite, RewriteTable) {
  // Cuts a frame off inside, which needs a whole frame to be longer than 40 bytes.
  const std::string torn = plain(9).substr(0, 40);
  struct Case {
    const char* name;
    std::vector<std::string> decodable;  // leading frames that decode
    std::string kept;                    // everything after them, carried over as it is
  };
  const std::vector<Case> cases = {
      {"AllPlain", {plain(1), plain(2)}, ""},
      {"KeepsWhatDoesNotDecode", {plain(1)}, unparsable(2) + sealed_under_other_key(3) + torn},
      {"UnparsableLast", {plain(1), plain(2)}, unparsable(3)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string original;
    for (const auto& frame : test.decodable) original += frame;
    original += test.kept;

    auto sealed = rewritten_oplog(original, kWith, RewriteForm::sealed);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->ends_with(test.kept));
    EXPECT_EQ(seqs(*sealed, {}), std::vector<std::uint64_t>{});  // sealed, so no key reads none
    EXPECT_EQ(seqs(*sealed, kWith), seqs(original, kWith));
    EXPECT_EQ((*sealed)[4], static_cast<char>(kFrameSealed));

    auto resealed = rewritten_oplog(*sealed, kWith, RewriteForm::sealed);
    ASSERT_TRUE(resealed);
    // Sealing what is already sealed has to encode it anew, so the 12 nonce bytes of the first
    // frame must differ.
    EXPECT_NE(resealed->substr(kFrameNonceOffset, 12), sealed->substr(kFrameNonceOffset, 12));
    EXPECT_EQ(seqs(*resealed, kWith), seqs(original, kWith));

    auto opened = rewritten_oplog(*resealed, kWith, RewriteForm::plain);
    ASSERT_TRUE(opened);
    EXPECT_EQ(test::to_hex(*opened), test::to_hex(original));
  }
}

TEST(OplogRewrite, AFileNothingOfWhichDecodesIsLeftAlone) {
  // plain(2) would decode by itself, but behind a frame of the other key it does not count: the
  // decodable part has to come first.
  const std::string bytes = sealed_under_other_key(1) + plain(2);
  EXPECT_FALSE(rewritten_oplog(bytes, kWith, RewriteForm::plain));
  EXPECT_FALSE(rewritten_oplog(unparsable(1), kWith, RewriteForm::sealed));
  EXPECT_FALSE(rewritten_oplog("", kWith, RewriteForm::sealed));
}

TEST(OplogRewrite, EveryOplogFileOfTheFolderIsRewrittenAndPositionsCleared) {
  kestry::test::TempDir dir;
  const fs::path folder = oplog_directory(dir.path());
  fs::create_directories(folder);
  const std::vector<std::string> logs = {"dev_a.oplog", "dev_a_5.oplog",
                                         "dev_b.oplog.sync-conflict-1"};
  for (const auto& name : logs) test::write_bytes(folder / name, plain(1) + plain(2));
  // Holds a valid frame, so only its name can keep it from being rewritten.
  test::write_bytes(folder / "notes.txt", plain(1));
  // Sealing changes the bytes, so an offset into the old ones means nothing afterwards and has to
  // be cleared.
  set_oplog_read_position(folder / "dev_a.oplog", 10);

  ASSERT_TRUE(encrypt_all_oplogs(dir.path(), kKey));
  for (const auto& name : logs) {
    SCOPED_TRACE(name);
    const std::string bytes = test::file_bytes(folder / name);
    EXPECT_TRUE(seqs(bytes, {}).empty());
    EXPECT_EQ(seqs(bytes, kWith), (std::vector<std::uint64_t>{1, 2}));
  }
  EXPECT_EQ(test::file_bytes(folder / "notes.txt"), plain(1));
  EXPECT_FALSE(oplog_read_position(folder / "dev_a.oplog"));

  ASSERT_TRUE(decrypt_all_oplogs(dir.path(), kWith));
  for (const auto& name : logs) {
    EXPECT_EQ(test::file_bytes(folder / name), plain(1) + plain(2)) << name;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The three logs and notes.txt make four.
  EXPECT_EQ(names.size(), 4u);  // no temporary file left behind
}

TEST(OplogRewrite, NoFolderIsNoError) {
  kestry::test::TempDir dir;
  EXPECT_TRUE(encrypt_all_oplogs(dir.path() / "missing", kKey));
  EXPECT_TRUE(decrypt_all_oplogs(dir.path() / "missing", {}));
}

}  // namespace
}  // namespace kestry::sync
