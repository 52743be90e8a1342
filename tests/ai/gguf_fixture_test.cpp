/*
 * Checks the reader against a real vocabulary file. The header is read alone first, then the whole
 * metadata is walked with a visitor that keeps a small tally, and both results are compared with
 * fixed figures. The visitor depends on call order: a string or an array is filed under the key
 * announced just before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "ai/gguf_header.h"
#include "ai/gguf_reader.h"

namespace kestry::ai {
namespace {

const std::filesystem::path kVocab =
    std::filesystem::path(KESTRY_FIXTURES_DIR) / "gguf" / "ggml-vocab-gpt-2.gguf";

// The architecture's text and, per array key, its element type, length and strings seen.
class Summary : public GgufVisitor {
 public:
  struct Array {
    GgufType element;
    uint64_t count;
    uint64_t strings = 0;
  };
  std::string architecture;
  std::map<std::string, Array> arrays;
  int keys = 0;

  void key(std::string_view key) override {
    current_ = key;
    ++keys;
  }
  void string(std::string_view text, uint64_t) override {
    if (current_ == "general.architecture") architecture = text;
    // A string that is a plain value finds no entry under its key and adds nothing, so the figure
    // counts array elements.
    if (auto it = arrays.find(current_); it != arrays.end()) ++it->second.strings;
  }
  void array_begin(GgufType element, uint64_t count) override {
    arrays.emplace(current_, Array{element, count});
  }

 private:
  std::string current_;
};

TEST(GgufFixture, TheGpt2VocabularyGivesItsKnownValues) {
  const GgufHeaderInfo header = check_model_file(kVocab);
  ASSERT_TRUE(header.valid);
  EXPECT_EQ(header.version, 3u);
  EXPECT_EQ(header.tensor_count, 0u);
  EXPECT_EQ(header.metadata_kv_count, 16u);
  EXPECT_EQ(header.file_size, 1766807u);

  Summary summary;
  auto layout = read_gguf_metadata(kVocab, &summary);
  ASSERT_TRUE(layout) << layout.error().message;
  EXPECT_EQ(layout->kv_count, 16u);
  EXPECT_EQ(summary.keys, 16);
  EXPECT_EQ(summary.architecture, "gpt2");
  const auto& tokens = summary.arrays.at("tokenizer.ggml.tokens");
  EXPECT_EQ(tokens.element, GgufType::String);
  EXPECT_EQ(tokens.count, 50257u);
  EXPECT_EQ(tokens.strings, 50257u);
  const auto& merges = summary.arrays.at("tokenizer.ggml.merges");
  EXPECT_EQ(merges.element, GgufType::String);
  EXPECT_EQ(merges.count, 50000u);
  EXPECT_EQ(merges.strings, 50000u);
  // There are no tensors, so the metadata runs to the last byte and its end equals the file size
  // checked above.
  EXPECT_EQ(layout->metadata_end, 1766807u);
}

}  // namespace
}  // namespace kestry::ai
