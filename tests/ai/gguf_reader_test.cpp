/*
 * Builds small GGUF files with a writer, has the reader parse them, and compares what it reports
 * with text worked out by hand. A visitor turns the reader's calls into one string, so a missing,
 * extra or misplaced call fails the comparison. The returned layout is checked beside it: counts,
 * alignment, and the offsets where metadata ends and data starts. Damaged files are tried too, and
 * there the error's text and the peak of allocated memory are what is compared.
 */
#include "ai/gguf_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/counting_allocator.h"
#include "support/file_text.h"
#include "support/gguf_writer.h"
#include "support/temp_dir.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;
using test::gguf_array;
using test::gguf_le;
using test::gguf_str;
using test::gguf_string_value;
using test::gguf_u32_value;
using test::gguf_value;
using test::GgufWriter;

// Everything the reader tells, one line per call.
class Trace : public GgufVisitor {
 public:
  std::string text;
  void key(std::string_view key) override { text += "key " + std::string(key) + "\n"; }
  // Prints all three number fields whatever the type, so the tests also pin that the fields a type
  // does not use stay zero.
  void scalar(const GgufScalar& v) override {
    text += "t" + std::to_string(static_cast<int>(v.type)) + " u" + std::to_string(v.u) + " i" +
            std::to_string(v.i) + " f" + std::to_string(v.f) + "\n";
  }
  // The length is printed apart from the text, so a text that differs from its stated length would
  // show.
  void string(std::string_view s, uint64_t length) override {
    text += "str " + std::to_string(length) + " " + std::string(s) + "\n";
  }
  void array_begin(GgufType element, uint64_t count) override {
    text += "[ t" + std::to_string(static_cast<int>(element)) + " x" + std::to_string(count) +
            "\n";
  }
  void array_end() override { text += "]\n"; }
  void tensor(const GgufTensorInfo& t) override {
    text += "tensor " + std::string(t.name) + " ";
    for (uint32_t d = 0; d < t.dim_count; ++d) text += std::to_string(t.dims[d]) + ",";
    text += " type" + std::to_string(t.type) + " @" + std::to_string(t.offset) + "\n";
  }
};

class GgufReader : public testing::Test {
 protected:
  fs::path write(const std::string& bytes) {
    // The running number gives each file of a test its own name, so one case cannot read what
    // another wrote.
    const fs::path path = dir_.path() / ("f" + std::to_string(next_++) + ".gguf");
    test::write_file_text(path, bytes);
    return path;
  }
  test::TempDir dir_;
  int next_ = 0;
};

std::string f32(float f) {
  uint32_t bits;
  // Copies the bit pattern; a cast would convert the value instead. 1.5f becomes 0x3fc00000, not
  // 1.
  std::memcpy(&bits, &f, 4);
  return gguf_le(bits, 4);
}
std::string f64(double f) {
  uint64_t bits;
  std::memcpy(&bits, &f, 8);
  return gguf_le(bits, 8);
}

TEST_F(GgufReader, ReadsEveryValueTypeInBothVersions) {
  struct Case {
    uint32_t type;
    std::string payload;
    std::string told;
  };
  // Signed values are written as raw bit patterns to test sign extension at each width: 0x80 in
  // one byte must come back as -128, 0xfffe in two bytes as -2, and eight bytes of ones as -1. The
  // unsigned rows use values above the signed range of their width, such as 250 in one byte.
  const Case cases[] = {
      {0, gguf_le(250, 1), "t0 u250 i0 f0.000000\n"},
      {1, gguf_le(0x80, 1), "t1 u0 i-128 f0.000000\n"},
      {2, gguf_le(65535, 2), "t2 u65535 i0 f0.000000\n"},
      {3, gguf_le(0xfffe, 2), "t3 u0 i-2 f0.000000\n"},
      {4, gguf_le(4000000000u, 4), "t4 u4000000000 i0 f0.000000\n"},
      {5, gguf_le(0x80000000u, 4), "t5 u0 i-2147483648 f0.000000\n"},
      {6, f32(1.5f), "t6 u0 i0 f1.500000\n"},
      {7, gguf_le(1, 1), "t7 u1 i0 f0.000000\n"},
      {8, gguf_str("caf\xc3\xa9"), "str 5 caf\xc3\xa9\n"},
      {9, gguf_array(4, 2, gguf_le(7, 4) + gguf_le(9, 4)),
       "[ t4 x2\nt4 u7 i0 f0.000000\nt4 u9 i0 f0.000000\n]\n"},
      {10, gguf_le(uint64_t{1} << 63, 8), "t10 u9223372036854775808 i0 f0.000000\n"},
      {11, gguf_le(~uint64_t{0}, 8), "t11 u0 i-1 f0.000000\n"},
      {12, f64(-0.25), "t12 u0 i0 f-0.250000\n"},
  };
  for (uint32_t version : {2u, 3u}) {
    GgufWriter w(version);
    std::string expected;
    for (const Case& c : cases) {
      // The key carries the type code, so a failed comparison shows which type went wrong. Codes 0
      // to 12 make the 13 pairs expected below.
      const std::string key = "k" + std::to_string(c.type);
      w.pair(key, gguf_value(c.type, c.payload));
      expected += "key " + key + "\n" + c.told;
    }
    const std::string bytes = w.bytes();
    Trace trace;
    auto layout = read_gguf_metadata(write(bytes), &trace);
    ASSERT_TRUE(layout) << layout.error().message;
    EXPECT_EQ(layout->version, version);
    EXPECT_EQ(layout->kv_count, 13u);
    EXPECT_EQ(layout->tensor_count, 0u);
    EXPECT_EQ(layout->alignment, 32u);
    EXPECT_EQ(layout->metadata_end, bytes.size());
    EXPECT_EQ(trace.text, expected);
  }
}

TEST_F(GgufReader, WalksNestedArraysToTheCapAndGoesOn) {
  // Eight levels: arrays of arrays down to one array of two strings.
  std::string inner = gguf_array(8, 2, gguf_str("a") + gguf_str(""));
  std::string expected_open, expected_close;
  // Starts at 1 because the array of strings is a level itself: with the cap at 8, seven wraps are
  // added and the deepest nesting still allowed is reached.
  for (int level = 1; level < kGgufMaxArrayDepth; ++level) {
    inner = gguf_array(9, 1, inner);
    expected_open += "[ t9 x1\n";
    expected_close += "]\n";
  }
  // The two pairs behind the nested one show that the reader stands at the right byte once all
  // levels are closed. An array without elements must still give its begin and end.
  const std::string bytes = GgufWriter(3)
                                .pair("nested", gguf_value(9, inner))
                                .pair("empty", gguf_value(9, gguf_array(12, 0, "")))
                                .pair("after", gguf_u32_value(5))
                                .bytes();
  Trace trace;
  auto layout = read_gguf_metadata(write(bytes), &trace);
  ASSERT_TRUE(layout) << layout.error().message;
  EXPECT_EQ(trace.text, "key nested\n" + expected_open + "[ t8 x2\nstr 1 a\nstr 0 \n]\n" +
                            expected_close + "key empty\n[ t12 x0\n]\nkey after\n" +
                            "t4 u5 i0 f0.000000\n");
}

TEST_F(GgufReader, GivesTensorNamesShapesAndOffsetsAfterTheAlignment) {
  struct Case {
    uint32_t alignment;  // 0: no "general.alignment" key
    std::string told;
  };
  const Case cases[] = {
      {0, "tensor token_embd.weight 768,50257, type1 @0\n"},
      {64,
       "tensor a 4, type0 @0\n"
       "tensor blk.0.attn 2,3,4,5, type12 @64\n"},
      {16,
       "tensor x  type0 @0\n"
       "tensor y 1,1, type8 @16\n"
       "tensor z 3, type30 @48\n"},
  };
  for (const Case& c : cases) {
    GgufWriter w(3);
    w.pair("general.architecture", gguf_string_value("llama"));
    if (c.alignment != 0) w.pair("general.alignment", gguf_u32_value(c.alignment));
    // The alignment doubles as the case's identity and picks the tensors to write, in the order of
    // the expected text.
    if (c.alignment == 0) w.tensor("token_embd.weight", {768, 50257}, 1, 0);
    if (c.alignment == 64) w.tensor("a", {4}, 0, 0).tensor("blk.0.attn", {2, 3, 4, 5}, 12, 64);
    // Offsets 16 and 48 are multiples of 16 but not of the default 32, so this case depends on the
    // reader obeying the alignment key. The tensor x has no dimensions, hence the empty list of
    // sizes in its line.
    if (c.alignment == 16) w.tensor("x", {}, 0, 0).tensor("y", {1, 1}, 8, 16).tensor("z", {3}, 30, 48);
    const uint32_t alignment = c.alignment == 0 ? 32 : c.alignment;
    w.data(alignment, 128);
    const std::string metadata = w.metadata();
    Trace trace;
    auto layout = read_gguf_metadata(write(w.bytes()), &trace);
    ASSERT_TRUE(layout) << layout.error().message;
    EXPECT_EQ(layout->alignment, alignment);
    EXPECT_EQ(layout->metadata_end, metadata.size());
    // Rounds the end of the metadata up to the next multiple of the alignment: 100 bytes at 32
    // give 131 / 32 = 4, so 128. An end that is a multiple already stays where it is.
    EXPECT_EQ(layout->data_offset, (metadata.size() + alignment - 1) / alignment * alignment);
    // Drops the lines of the keys and values in front; tensors are reported after them, and none
    // of the keys or values used here contains the word.
    const auto tensors = trace.text.substr(trace.text.find("tensor"));
    EXPECT_EQ(tensors, c.told) << "alignment " << c.alignment;
  }
}

// Each file is wrong in one place; the reader stops there, allocating no more than the file
// holds (and the building of the error's text).
TEST_F(GgufReader, StopsAtTheFirstInconsistencyOfADamagedFile) {
  const GgufWriter one_pair = GgufWriter(3).pair("general.name", gguf_string_value("tiny"));
  const std::string tensor_file = GgufWriter(3).tensor("w", {2, 2}, 0, 0).data(32, 16).bytes();
  std::string nested = gguf_array(4, 0, "");
  // Counts from 0, unlike the loop in the nesting test: 8 wraps around one array make 9 levels,
  // one more than the cap.
  for (int level = 0; level < kGgufMaxArrayDepth; ++level) nested = gguf_array(9, 1, nested);
  const uint64_t two60 = uint64_t{1} << 60;
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // The cut points are sums of field sizes. In a key: 24 header bytes, 8 of key length, then 5 of
  // the 12 characters of "general.name". In a tensor record: 24, then 8 of name length, 1 of name,
  // 4 of dimension count, 8 of the first dimension and 3 bytes of the second. The big-endian 3 is
  // 0x03000000, which read in the usual order is 50331648. The zero bytes added after huge counts
  // keep the file from ending right at its header.
  const Case cases[] = {
      {"23 bytes", one_pair.metadata().substr(0, 23), "shorter than its 24-byte header"},
      {"24 bytes claiming a key", one_pair.metadata().substr(0, 24), "more than the file holds"},
      {"bad magic", "GGUX" + one_pair.metadata().substr(4), "bad magic"},
      {"version 1", GgufWriter(1).pair("a", gguf_u32_value(1)).bytes(), "version 1"},
      {"version 3 big-endian", GgufWriter(0x03000000).bytes(), "version 50331648"},
      {"cut inside a key", one_pair.metadata().substr(0, 24 + 8 + 5), "too long"},
      {"cut inside a string", one_pair.metadata().substr(0, one_pair.metadata().size() - 1),
       "runs past the end"},
      {"cut inside an array",
       GgufWriter(3).pair("a", gguf_value(9, gguf_array(8, 2, gguf_str("abc") + "\x05"))).bytes() +
           std::string(4, '\0'),
       "ends inside a string length"},
      {"cut inside a tensor record", tensor_file.substr(0, 24 + 8 + 1 + 4 + 8 + 3),
       "ends inside a tensor descriptor"},
      {"2^62 keys", GgufWriter(3).claim(0, uint64_t{1} << 62).bytes() + std::string(64, '\0'),
       "more than the file holds"},
      {"2^62 tensors", GgufWriter(3).claim(uint64_t{1} << 62, 0).bytes() + std::string(64, '\0'),
       "more than the file holds"},
      {"2^60-byte string", GgufWriter(3).pair("s", gguf_value(8, gguf_le(two60, 8) + "abc")).bytes(),
       "string of 1152921504606846976 bytes"},
      {"2^60-element array",
       GgufWriter(3).pair("s", gguf_value(9, gguf_array(8, two60, gguf_str("x")))).bytes(),
       "array of 1152921504606846976 elements"},
      {"nesting past the cap", GgufWriter(3).pair("n", gguf_value(9, nested)).bytes(),
       "nested deeper than 8"},
      {"type code 13", GgufWriter(3).pair("t", gguf_value(13, gguf_le(0, 8))).bytes(),
       "value type 13"},
      {"element type 13", GgufWriter(3).pair("t", gguf_value(9, gguf_array(13, 1, "x"))).bytes(),
       "value type 13"},
      {"truth value 2", GgufWriter(3).pair("b", gguf_value(7, gguf_le(2, 1))).bytes(),
       "truth value 2"},
      {"alignment 48", GgufWriter(3).pair("general.alignment", gguf_u32_value(48)).bytes(),
       "power of two"},
      {"alignment as u64",
       GgufWriter(3).pair("general.alignment", gguf_value(10, gguf_le(32, 8))).bytes(),
       "power of two"},
      {"5 dimensions", GgufWriter(3).tensor("w", {1, 1, 1, 1, 1}, 0, 0).data(32, 8).bytes(),
       "has 5 dimensions"},
      {"unaligned tensor", GgufWriter(3).tensor("w", {4}, 0, 8).data(32, 64).bytes(),
       "unaligned or past the end"},
      {"tensor data past the end", GgufWriter(3).tensor("w", {4}, 0, 64).data(32, 8).bytes(),
       "starts past the end"},
  };
  for (const Case& c : cases) {
    const fs::path path = write(c.bytes);
    test::reset_allocation_peak();
    // Taken after the file is written and the peak is reset, so the case table and the path are
    // part of the baseline and the difference is what the call itself needed.
    const int64_t before = test::allocated_now();
    auto layout = read_gguf_metadata(path);
    const int64_t held = test::allocation_peak() - before;
    ASSERT_FALSE(layout) << c.name;
    EXPECT_NE(layout.error().message.find(c.error), std::string::npos)
        << c.name << ": " << layout.error().message;
    // The bound grows with the file: the 23-byte case may hold at most 535 bytes. Reserving room
    // for a claimed 2^60 elements before checking the claim would break it.
    EXPECT_LE(held, static_cast<int64_t>(c.bytes.size()) + 512) << c.name;
  }
}

TEST_F(GgufReader, AnEmptyFileOfOnlyTheHeaderIsWhole) {
  auto layout = read_gguf_metadata(write(GgufWriter(2).bytes()));
  ASSERT_TRUE(layout) << layout.error().message;
  EXPECT_EQ(layout->metadata_end, 24u);
  // The 24 header bytes are rounded up to the default alignment of 32, which lies past the end of
  // the file. That is accepted here because no tensor needs data.
  EXPECT_EQ(layout->data_offset, 32u);
}

}  // namespace
}  // namespace kestry::ai
