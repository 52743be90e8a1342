// The readings of an Oskel request that more than one intent shares: whether it asks to add to
// a page or to create one, the title a new page gets, and the page a request points at.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "ai/request_records.h"

namespace kestry::ai {

// `lowered` is the request lower-cased.
bool match_append_intent(std::string_view lowered);
// Never true when `match_append_intent` is.
bool match_create_page_intent(std::string_view lowered);

// The first title prefix the request begins with (ASCII case ignored) cut off, title
// punctuation trimmed; "New Document" when nothing is left. Leading white space defeats every
// prefix.
std::string extract_new_page_title(std::string_view prompt);

// The first mentioned page; else the first "@" name in the request (up to a stop character;
// spaces and colons do not stop it); else the page title ("Active Note" when absent).
std::string resolve_target_page(std::string_view prompt, const AiPayload& payload);

}  // namespace kestry::ai
