// The phrase tests both reply engines use: substring tests on the lower-cased request (no word
// boundaries, first hit wins) and the exact, case-sensitive removal of phrases from the request
// as received. Both are deliberate: "hen" matches inside "when", and "Create event" keeps its
// capital C because removal only takes the phrase in the case it is written.
//
// Thread-safety: pure functions.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kestry::ai {

bool contains_any(std::string_view text, std::span<const std::string_view> phrases);
bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases);

// Every occurrence of each phrase removed, one phrase after the other in the order given.
std::string strip_phrases(std::string_view text, std::span<const std::string_view> phrases);

// Double quotes removed at both ends, any number.
std::string_view unquote(std::string_view text);

}  // namespace kestry::ai
