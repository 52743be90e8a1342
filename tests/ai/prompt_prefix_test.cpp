/*
 * Checks how a prompt is compared with what a slot has cached, and where a prompt is divided into
 * a stable front part and the rest. reuse_prompt_prefix first measures the overlap with the old
 * cache, then replaces that cache and refreshes the slot's time of use. Both functions cut by
 * bytes but must not split a UTF-8 character.
 */
#include "ai/prompt_prefix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kestry::ai {
namespace {

const SlotClock::time_point kNow{std::chrono::seconds(77)};

// The division rounds down: 6 or 7 shared bytes give 1 token and 8 give 2. The result is both
// returned and stored in the slot.
TEST(PromptPrefix, ReusedTokensAreSharedLeadingBytesOverFour) {
  const struct {
    std::string cached, prompt;
    uint64_t reused;
  } cases[] = {
      {"abcdefXYZ", "abcdefQRS", 1},  // 6 bytes agree
      {"abcdefgXY", "abcdefgQR", 1},  // 7
      {"abcdefghX", "abcdefghQ", 2},  // 8
      {"abcdefgh", "abcdefghijkl", 2},  // the shorter one ends the comparison
      {"", "abcdefgh", 0},
      {"abc", "xbc", 0},
  };
  for (const auto& c : cases) {
    ModelSlot slot;
    slot.cached_prompt = c.cached;
    EXPECT_EQ(reuse_prompt_prefix(slot, "", c.prompt, kNow), c.reused) << c.cached;
    EXPECT_EQ(slot.reused_tokens, c.reused);
    EXPECT_EQ(slot.last_used_at, kNow);
    EXPECT_EQ(slot.cached_prompt, c.prompt);  // short prompts are cached whole
  }
}

TEST(PromptPrefix, TheCacheHoldsTheStablePrefixOrTheFirstKilobyte) {
  const std::string ascii(2000, 'a');
  // "é" is two bytes; placed at 1,023 it straddles the 1,024-byte limit.
  const std::string straddling = std::string(1023, 'a') + "\xC3\xA9" + std::string(975, 'b');
  // Here the two-byte character fills bytes 1,022 and 1,023 and so ends right at the limit; it
  // stays, while the one above is dropped whole and leaves 1,023 bytes.
  const std::string exact = std::string(1022, 'a') + "\xC3\xA9" + std::string(976, 'b');
  const struct {
    const char* name;
    std::string prefix, prompt;
    std::size_t cached_bytes;
  } cases[] = {
      {"ascii", "", ascii, 1024},
      {"a character across byte 1,024", "", straddling, 1023},
      {"a character ending at byte 1,024", "", exact, 1024},
      {"a stable prefix, however long", std::string(3000, 'p'), ascii, 3000},
  };
  for (const auto& c : cases) {
    ModelSlot slot;
    (void)reuse_prompt_prefix(slot, c.prefix, c.prompt, kNow);
    EXPECT_EQ(slot.cached_prompt.size(), c.cached_bytes) << c.name;
    // A given prefix is cached in full, even at 3,000 bytes; the 1,024-byte limit applies to a
    // prompt without one.
    const std::string& source = c.prefix.empty() ? c.prompt : c.prefix;
    EXPECT_EQ(slot.cached_prompt, source.substr(0, c.cached_bytes)) << c.name;
  }
}

TEST(PromptPrefix, SplitsBeforeTheFirstMarkerOfTheListOrAfter512Bytes) {
  const std::string long_plain(600, 'x');
  const std::string straddling = std::string(511, 'x') + "\xC3\xA9" + std::string(87, 'y');
  const struct {
    const char* name;
    std::string prompt;
    std::size_t prefix_bytes;
  } cases[] = {
      {"list order beats position",
       "sys <workspace_data a> then Current Local Time: now, === ACTIVE PAGE CONTENT", 28},
      {"a later marker alone", "intro\n=== CONCENTRIC CURSOR CONTEXT ===\nrest", 6},
      {"a marker at the very start", "Current Local Time: 9", 0},
      {"a marker's first occurrence", "ab<workspace_data x<workspace_data y", 2},
      {"600 bytes without a marker", long_plain, 512},
      {"a character across byte 512", straddling, 511},
      {"short without a marker", "just a prompt", 13},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    const auto [prefix, rest] = split_stable_prefix(c.prompt);
    EXPECT_EQ(prefix.size(), c.prefix_bytes) << c.name;
    EXPECT_EQ(std::string(prefix) + std::string(rest), c.prompt) << c.name;
    // The prefix points into the prompt itself and is no copy, so the prompt has to outlive it.
    EXPECT_EQ(prefix.data(), c.prompt.data()) << c.name;
  }
}

}  // namespace
}  // namespace kestry::ai
