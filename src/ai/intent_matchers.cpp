/*
 * Reads a request through plain text tests against the phrase tables. The append test also runs
 * inside the page-creation test, so a request that fits both counts as an append. The title and
 * target readers work on the request as received and end in a default instead of failing.
 */
#include "ai/intent_matchers.h"

#include "ai/assistant_text.h"
#include "ai/intent_texts.h"
#include "ai/list_text.h"
#include "ai/phrase_tests.h"
#include "common/unicode.h"

namespace kestry::ai {

namespace texts = intent_texts;

bool match_append_intent(std::string_view lowered) {
  return contains_any(lowered, texts::kAppendPhrases);
}

bool match_create_page_intent(std::string_view lowered) {
  return !match_append_intent(lowered) && contains_any(lowered, texts::kCreatePagePhrases);
}

std::string extract_new_page_title(std::string_view prompt) {
  std::string_view rest = prompt;
  for (auto prefix : texts::kNewPageTitlePrefixes) {
    if (prompt.size() >= prefix.size() &&
        equals_ignoring_ascii_case(prompt.substr(0, prefix.size()), prefix)) {
      rest = trim_unicode_view(prompt.substr(prefix.size()));
      break;
    }
  }
  std::string title = trim_unicode(trim_title_punctuation(rest));
  if (title.empty()) return std::string(texts::kDefaultPageTitle);
  return title;
}

std::string resolve_target_page(std::string_view prompt, const AiPayload& payload) {
  if (payload.mentioned_pages && !payload.mentioned_pages->empty()) {
    // Only the front entry counts: if it trims to nothing, the "@" search follows, not the second
    // entry.
    std::string first = trim_unicode(payload.mentioned_pages->front());
    if (!first.empty()) return first;
  }
  // In "@, ask @Plan!" the comma leaves the first name empty, so the loop moves on and returns
  // "Plan".
  for (std::size_t at = prompt.find('@'); at != std::string_view::npos;
       at = prompt.find('@', at + 1)) {
    const std::string_view after = prompt.substr(at + 1);
    std::string candidate =
        trim_unicode(after.substr(0, after.find_first_of(texts::kMentionStops)));
    if (!candidate.empty()) return candidate;
  }
  return payload.title.value_or(std::string(texts::kDefaultTitle));
}

}  // namespace kestry::ai
