// The prompt-prefix cache of a model slot: the stable beginning of a formatted prompt (what
// comes before the first volatile section) is remembered, and the next prompt reports how
// many of its leading tokens it shares with what was remembered.
//
// Thread-safety: pure, or on a slot whose registry mutex the caller holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "ai/model_backend.h"

namespace kestry::ai {

// The stable prefix and the rest; together they are the whole prompt. The first of the
// volatile markers (in a fixed order, not by position) that occurs splits the prompt before
// it; without one, the first 512 bytes (whole characters) are the prefix.
std::pair<std::string_view, std::string_view> split_stable_prefix(std::string_view prompt);

// Leading bytes shared by the slot's cached prompt and `prompt`, divided by 4; the cache then
// holds `stable_prefix`, or without one the prompt's first 1,024 bytes (whole characters).
uint64_t reuse_prompt_prefix(ModelSlot& slot, std::string_view stable_prefix,
                             std::string_view prompt, SlotClock::time_point now);

}  // namespace kestry::ai
