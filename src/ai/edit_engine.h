// Toval's edit engine: without a selection a canned block for the cursor chosen by keywords of
// the request; with one, a single operation on the selection (expand, summarize, bullets,
// shorten, fix, tone, replace), which treats it as plain text or as a list. Most outputs come
// in four variants; the request's regeneration count picks one, or a random draw when it has
// none.
//
// Thread-safety: stateless apart from the calling thread's own random generator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/generation_job.h"

namespace kestry::ai {

// The reply for the job's request. Never fails.
std::string transform_selection(const std::string& prompt, const GenerationJob& job);

// 0 to 3: the low two bits of the regeneration count, else of a draw from 0 to 99.
int edit_variant(const AiPayload& payload);

// The plain-text forms of three operations; `selection` trimmed, `variant` 0 to 3.
std::string fix_selection_text(std::string_view selection, int variant);
std::string bullet_selection_text(std::string_view selection, int variant);
std::string shorten_selection_text(std::string_view selection, int variant);

// "review", "testing", "database", "design", "meeting", "docs", "release", "research" or
// "general", for the lower-cased text of one list item.
std::string_view classify_line_topic(std::string_view lowered_item);

// True when one line looks like a list item, or when there is more than one line.
bool is_list_like(const std::vector<std::string>& lines);

}  // namespace kestry::ai
