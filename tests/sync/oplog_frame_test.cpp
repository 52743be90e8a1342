/*
 * Checks the binary frame around an op-log entry, plain and sealed, against fixed bytes and
 * against damaged input. Encoding is pinned first, so that the decoding tests can build their
 * input with the encoder and then alter single bytes. Decoding reports the entries it read and how
 * many bytes it consumed, and the two together show whether a bad frame was skipped or ended the
 * reading. A caller continues from the consumed count, so a wrong count would lose frames or read
 * them twice.
 */
#include "sync/oplog_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/oplog_format.h"
#include "sync_test_support.h"

namespace kestry::sync {
namespace {

using test::fixed_key;
using test::from_hex;
using test::task_entry;
using test::to_hex;

// This must stay the exact serialized form of task_entry(7), as the plain golden frame is built
// from it.
constexpr std::string_view kEntryJson =
    R"({"device_id":"dev_0123456789ab","seq":7,"hlc":"018bcfe56800-0002-dev_0123456789ab",)"
    R"("op":{"type":"deleteTask","id":"t1"}})";

// Sealed independently of this code: AES-256-GCM, key 00..1f, nonce a0..ab, associated data
// the first 13 header bytes.
constexpr std::string_view kSealedGolden =
    "4b594f4601070000000000000088000000a0a1a2a3a4a5a6a7a8a9aaab9d3a184833a261da3d0ce3f13d58a4bb"
    "06f36921a0847659aa391ebf1ec9572df005228e8d1864117df468ab2b40a1c97623242b04b52f48796e3b7394"
    "40b58299d8e0196f95d5d2c7d6ca2eb8f6f5dbaf298786aab1bb4095574ae3c1ff6faeade04ec766daeacfffa8"
    "6d72a9aa844c066a43daef17e641dc8e344417f383a64bf06b25860db312";

// Twelve bytes counting up from 0xa0 to 0xab. A fixed nonce makes the sealed bytes repeatable,
// which ordinary encoding does not allow.
AesGcmNonce golden_nonce() {
  AesGcmNonce nonce{};
  for (std::size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(0xa0 + i);
  return nonce;
}

// ASSERT macros need a void function, so a failed encoding is recorded with EXPECT and an empty
// string is returned in place of reading a missing value.
std::string plain_frame(std::uint64_t seq, std::string_view id = "t1") {
  auto frame = encode_oplog_frame(task_entry(seq, std::string(id)), {});
  EXPECT_TRUE(frame) << frame.message();
  return frame ? *frame : std::string();
}

TEST(OplogFrame, PlainFrameHasTheGoldenBytes) {
  // The header is 58 hex digits, so 29 bytes, and the 120 bytes of JSON follow unchanged: 149
  // bytes in all.
  const std::string expected =
      from_hex("4b594f4600070000000000000078000000000000000000000000000000") +
      std::string(kEntryJson);
  EXPECT_EQ(to_hex(plain_frame(7)), to_hex(expected));
}

TEST(OplogFrame, SealedFrameHasTheGoldenBytesAndOpensAgain) {
  const auto key = fixed_key();
  auto frame = encode_oplog_frame_with_nonce(task_entry(7), key, golden_nonce());
  ASSERT_TRUE(frame) << frame.message();
  EXPECT_EQ(to_hex(*frame), kSealedGolden);

  const FrameDecode read = decode_oplog_frames(*frame, std::span<const std::uint8_t>(key));
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0], task_entry(7));
  EXPECT_EQ(read.consumed, frame->size());
}

TEST(OplogFrame, FreshNonceForEverySealing) {
  const auto key = fixed_key();
  auto first = encode_oplog_frame(task_entry(1), std::span<const std::uint8_t>(key));
  auto second = encode_oplog_frame(task_entry(1), std::span<const std::uint8_t>(key));
  ASSERT_TRUE(first && second);
  // AES-GCM loses its protection when a nonce is used twice under one key, so sealing even the
  // same entry again must draw a new one.
  EXPECT_NE(first->substr(kFrameNonceOffset, 12), second->substr(kFrameNonceOffset, 12));
}

TEST(OplogFrame, EntryOverTheReadersLimitIsRefused) {
  OpLogEntry big = task_entry(1);
  // The content alone fills the limit and the JSON around it goes over. The writer has to refuse
  // this, because a reader stops at a frame with such a length and would not get to the entries
  // behind it.
  big.op = db::UpsertNoteOp{"n", std::string(kMaxFramePayload, 'x'), {}, {}, "restricted", 0};
  auto frame = encode_oplog_frame(big, {});
  ASSERT_FALSE(frame);
  EXPECT_TRUE(frame.message().starts_with("OpLog entry too large: ")) << frame.message();
}

// Two good frames around a damaged one: what each damage does to a reading of the whole.
TEST(OplogFrame, DamagedFramesDecodeTable) {
  const auto key = fixed_key();
  const auto other_key = fixed_key(100);
  const std::string a = plain_frame(1, "a");
  const std::string c = plain_frame(3, "c");
  const std::string sealed = *encode_oplog_frame(task_entry(2, "b"), std::span(key.data(), 32));

  auto with_byte = [](std::string frame, std::size_t at, char value) {
    frame[at] = value;
    return frame;
  };
  auto flipped = [](std::string frame, std::size_t at) {
    frame[at] = static_cast<char>(frame[at] ^ 0x01);
    return frame;
  };
  // The length is stored lowest byte first: 1u << 20 becomes the bytes 00 00 10 00.
  auto with_length = [](std::string frame, std::uint32_t length) {
    for (int i = 0; i < 4; ++i)
      frame[kFrameLengthOffset + i] = static_cast<char>(length >> (8 * i));
    return frame;
  };
  std::string bad_json = plain_frame(2, "b");
  // One byte replaces another, so the length still fits and the decoder can find the next frame.
  bad_json.replace(kFrameHeaderSize, 1, "[");  // no longer one JSON value

  struct Case {
    const char* name;
    std::string middle;
    bool keyed;
    std::vector<std::string> ids;  // ids read
    bool stops_at_middle;          // consumed ends before the middle frame
  };
  // Damage falls into two groups. If the frame's end is known and only its JSON is bad, it is
  // skipped and "c" is still read. If the magic or length is wrong, or a sealed frame does not
  // open, reading stops before it, and consumed stays at the end of "a". A changed seq or nonce
  // counts as not opening, since authentication fails for both.
  const std::vector<Case> cases = {
      {"BadMagic", flipped(plain_frame(2, "b"), 0), false, {"a"}, true},
      {"LengthOverLimit",
       with_length(plain_frame(2, "b"), kMaxFramePayload + 1),
       false,
       {"a"},
       true},
      {"LengthPastTheEnd", with_length(plain_frame(2, "b"), 1u << 20), false, {"a"}, true},
      {"FlagSevenIsPlain", with_byte(plain_frame(2, "b"), 4, 7), false, {"a", "b", "c"}, false},
      {"PayloadDoesNotParse", bad_json, false, {"a", "c"}, false},
      {"SealedWithoutKey", sealed, false, {"a"}, true},
      {"SealedWrongKey", sealed, true, {"a"}, true},
      {"SealedSeqAltered", flipped(sealed, kFrameSeqOffset), true, {"a"}, true},
      {"SealedNonceAltered", flipped(sealed, kFrameNonceOffset), true, {"a"}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string bytes = a + test.middle + c;
    const bool wrong_key = std::string_view(test.name) == "SealedWrongKey";
    const FrameKey k = !test.keyed ? FrameKey{}
                       : wrong_key ? FrameKey{std::span<const std::uint8_t>(other_key)}
                                   : FrameKey{std::span<const std::uint8_t>(key)};
    const FrameDecode read = decode_oplog_frames(bytes, k);
    std::vector<std::string> ids;
    // Every frame here holds a deleteTask; std::get would throw for another kind.
    for (const auto& entry : read.entries) ids.push_back(std::get<db::DeleteTaskOp>(entry.op).id);
    EXPECT_EQ(ids, test.ids);
    EXPECT_EQ(read.consumed, test.stops_at_middle ? a.size() : bytes.size());
  }
}

TEST(OplogFrame, TruncatedTailIsLeftForLater) {
  const std::string a = plain_frame(1, "a");
  const std::string b = plain_frame(2, "b");
  // The cuts fall on both sides of the header's end: 28 bytes are not yet a header, while 29 are a
  // header whose payload has not come.
  for (const std::size_t cut :
       {std::size_t{0}, std::size_t{5}, kFrameHeaderSize - 1, kFrameHeaderSize, b.size() - 1}) {
    SCOPED_TRACE(cut);
    const FrameDecode read = decode_oplog_frames(a + b.substr(0, cut), {});
    EXPECT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.consumed, a.size());
  }
  // The missing bytes arrive: reading on from the position takes the frame.
  const FrameDecode rest = decode_oplog_frames(b, {});
  EXPECT_EQ(rest.entries.size(), 1u);
  // One byte short of a header, so nothing can be consumed yet.
  EXPECT_EQ(decode_oplog_frames(std::string(28, 'K'), {}).consumed, 0u);
}

TEST(OplogFrame, LengthAtTheLimitIsAccepted) {
  // A header alone is enough here, so the largest length is tested without building a payload of
  // that size. It is the accepted neighbour of the LengthOverLimit case above.
  std::string header = plain_frame(1).substr(0, kFrameHeaderSize);
  for (int i = 0; i < 4; ++i) {
    header[kFrameLengthOffset + i] = static_cast<char>(kMaxFramePayload >> (8 * i));
  }
  const auto fields = read_frame_header(header);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->length, kMaxFramePayload);
}

}  // namespace
}  // namespace kestry::sync
