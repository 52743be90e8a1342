// Toval's side of a run: the ring context (the cursor's neighbourhood, the section, the page and
// the workspace around it), the chat-template prompt that feeds the model slot's prefix cache
// and the console, and the cleaning of the engine's reply before it streams.
//
// Thread-safety: stateless; the ring context opens its own connection through the gatherer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai/local_time.h"
#include "ai/request_records.h"

namespace kestry::ai {

// The lines joined with line breaks and cut to 1,800 tokens. `workspace` absent or blank: no
// workspace lines and no gatherer; a gatherer that fails leaves them out silently.
std::string build_ring_context(const AiPayload& payload,
                               const std::optional<std::string>& style_profile,
                               const std::optional<std::string>& workspace, const Now& now);

// The Gemma chat turns around the system text, the mode paragraph (selection or cursor), the
// ring context and the instruction.
std::string format_toval_prompt(const AiPayload& payload, std::string_view ring_context);

// Outer white space, one leading fence ("```html", "```markdown", or "```" on a one-line text),
// a trailing fence when no fence opens the text, one preamble and a lone paragraph wrapper.
std::string clean_toval_reply(std::string_view reply);

}  // namespace kestry::ai
