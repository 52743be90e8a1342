/*
 * Splits a prompt into a stable beginning and a changing rest, and estimates how much of a new
 * prompt repeats the one remembered in a slot. The caller splits first and hands the prefix to the
 * reuse step, which compares against the old cache before replacing it. Both steps work on bytes,
 * with cuts by size moved back to a character boundary.
 */
#include "ai/prompt_prefix.h"

#include <algorithm>
#include <string>

namespace kestry::ai {
namespace {

constexpr std::size_t kFallbackPrefixBytes = 512;
constexpr std::size_t kCachedPromptBytes = 1024;
constexpr uint64_t kBytesPerToken = 4;

constexpr std::string_view kVolatileMarkers[] = {
    "Current Local Time:",
    "<workspace_data",
    "=== TEMPORAL & WORKSPACE CONTEXT ===",
    "=== CONCENTRIC CURSOR CONTEXT ===",
    "=== ACTIVE PAGE CONTENT",
};

// The longest beginning of `text` of at most `limit` bytes that does not end inside a
// character.
std::string_view whole_characters(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte left out; while it is a UTF-8 continuation byte the cut would
  // split a character, so it moves back. With a two-byte character at 511 and 512, a limit of 512
  // becomes 511.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::pair<std::string_view, std::string_view> split_stable_prefix(std::string_view prompt) {
  std::size_t at = std::string_view::npos;
  // List order beats position: if the first marker is at byte 900 and the second at 300, the split
  // is at 900.
  for (std::string_view marker : kVolatileMarkers) {
    at = prompt.find(marker);
    if (at != std::string_view::npos) break;
  }
  if (at == std::string_view::npos) at = whole_characters(prompt, kFallbackPrefixBytes).size();
  return {prompt.substr(0, at), prompt.substr(at)};
}

uint64_t reuse_prompt_prefix(ModelSlot& slot, std::string_view stable_prefix,
                             std::string_view prompt, SlotClock::time_point now) {
  slot.last_used_at = now;
  const std::string_view cached = slot.cached_prompt;
  // Bounding the comparison by the shorter text keeps std::mismatch from reading past the end of
  // either.
  const auto limit = std::min(cached.size(), prompt.size());
  const auto shared = static_cast<uint64_t>(
      std::mismatch(cached.begin(), cached.begin() + static_cast<std::ptrdiff_t>(limit),
                    prompt.begin())
          .first -
      cached.begin());
  // Integer division drops a partial token: 1,030 shared bytes count as 257.
  const uint64_t reused = shared / kBytesPerToken;
  // This must follow the comparison, because `cached` is a view of the string being replaced.
  slot.cached_prompt = std::string(
      !stable_prefix.empty() ? stable_prefix : whole_characters(prompt, kCachedPromptBytes));
  slot.reused_tokens = reused;
  return reused;
}

}  // namespace kestry::ai
