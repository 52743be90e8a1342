// Seeded flips and cuts of a real and a generated GGUF file: the reader must answer each with a
// layout or an error, never a crash, a hang or a read past the file. 1,000 mutations of each
// file by default; KESTRY_GGUF_MUTATIONS sets another number for a long run by hand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "ai/gguf_reader.h"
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

std::string generated_file() {
  test::GgufWriter w(2);
  w.pair("general.architecture", gguf_string_value("llama"))
      .pair("general.alignment", gguf_u32_value(64))
      .pair("scores", gguf_value(9, gguf_array(6, 3, gguf_le(0, 4) + gguf_le(1, 4) + gguf_le(2, 4))))
      .pair("nested", gguf_value(9, gguf_array(9, 1, gguf_array(8, 2, gguf_str("a") + gguf_str("bc")))))
      .pair("flag", gguf_value(7, gguf_le(1, 1)))
      .tensor("token_embd.weight", {8, 4}, 0, 0)
      .tensor("blk.0.attn_q.weight", {4, 4}, 1, 128)
      .tensor("output.weight", {4, 8}, 0, 192)
      .data(64, 320);
  return w.bytes();
}

uint64_t mutation_count() {
  const char* text = std::getenv("KESTRY_GGUF_MUTATIONS");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 1000;
}

// Flips one byte in place (most often in the first 4 KiB, where the counts and lengths are) and
// undoes it, or parses a cut copy.
void mutate_and_read(const std::string& original, const fs::path& dir, uint64_t seed) {
  const fs::path whole = dir / "whole.gguf";
  const fs::path cut = dir / "cut.gguf";
  test::write_file_text(whole, original);
  const int fd = ::open(whole.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::mt19937_64 random(seed);
  for (uint64_t i = 0, n = mutation_count(); i < n; ++i) {
    const uint64_t roll = random();
    if (roll % 5 == 0) {
      test::write_file_text(cut, original.substr(0, random() % original.size()));
      (void)read_gguf_metadata(cut);
      continue;
    }
    const uint64_t span = roll % 2 == 0 ? std::min<uint64_t>(4096, original.size()) : original.size();
    const uint64_t at = random() % span;
    const char flipped = static_cast<char>(original[at] ^ static_cast<char>(1 + random() % 255));
    ASSERT_EQ(::pwrite(fd, &flipped, 1, static_cast<off_t>(at)), 1);
    auto layout = read_gguf_metadata(whole);
    if (layout) ASSERT_LE(layout->metadata_end, original.size());
    ASSERT_EQ(::pwrite(fd, &original[at], 1, static_cast<off_t>(at)), 1);
  }
  ::close(fd);
}

TEST(GgufMutation, FlipsAndCutsOfBothFilesNeverBreakTheReader) {
  test::TempDir dir;
  const std::string vocab = test::read_file_text(fs::path(KESTRY_FIXTURES_DIR) / "gguf" /
                                                 "ggml-vocab-gpt-2.gguf");
  ASSERT_EQ(vocab.size(), 1766807u);
  const std::string generated = generated_file();
  test::write_file_text(dir.path() / "generated.gguf", generated);
  auto layout = read_gguf_metadata(dir.path() / "generated.gguf");
  ASSERT_TRUE(layout) << layout.error().message;
  ASSERT_EQ(layout->tensor_count, 3u);
  mutate_and_read(generated, dir.path(), 31);
  mutate_and_read(vocab, dir.path(), 32);
}

}  // namespace
}  // namespace kestry::ai
