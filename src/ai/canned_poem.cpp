// The three poems and the welcome dashboard: the two canned replies of Oskel's engine.
#include <fmt/format.h>

#include "ai/assistant_text.h"
#include "ai/intent_engine.h"
#include "ai/intent_texts.h"
#include "ai/phrase_tests.h"
#include "common/json.h"
#include "common/unicode.h"

namespace kestry::ai {

namespace texts = intent_texts;

// Picks a poem by the words in the prompt and returns it both as Markdown and as HTML.
CannedPoem canned_poem(std::string_view prompt) {
  const std::string lowered = to_lower_full(prompt);
  // Yard words are tested first, so a prompt with both yard and code words gets the yard poem; one
  // with neither gets the Kestry poem.
  const texts::Poem& poem = contains_any(lowered, texts::kYardWords)   ? texts::kYardPoem
                            : contains_any(lowered, texts::kCodeWords) ? texts::kCodePoem
                                                                       : texts::kKestryPoem;
  CannedPoem out;
  out.markdown = fmt::format("### {}\n\n{}", poem.title, poem.verses);
  // Blank lines must be replaced before single line breaks, or both halves of each would become
  // "<br/>". "a\n\nb\nc" becomes "a</p><p>b<br/>c".
  const std::string paragraphs =
      replace_all(replace_all(poem.verses, "\n\n", "</p><p>"), "\n", "<br/>");
  out.html = fmt::format("<h2>{}</h2><p>{}</p>", poem.title, paragraphs);
  return out;
}

// Builds the dashboard reply as JSON text from the period named in the prompt and the pages
// mentioned in the payload.
std::string time_of_day_greeting(std::string_view prompt, const AiPayload& payload) {
  const std::string lowered = to_lower_full(prompt);
  // The last table entry is the fallback, so the table must not be empty and its order matters.
  const texts::WelcomePeriod* period = &std::end(texts::kWelcomePeriods)[-1];
  for (const auto& candidate : texts::kWelcomePeriods) {
    // An empty word would be found in every prompt, so entries without one are passed over.
    if (!candidate.word.empty() && lowered.find(candidate.word) != std::string::npos) {
      period = &candidate;
      break;
    }
  }
  std::vector<std::string> pages;
  for (const auto& entry : payload.mentioned_pages.value_or(std::vector<std::string>{})) {
    std::string page = replace_all(entry, ".md", "");
    // Compared after ".md" is removed, so "plan.md" and "plan" count as one page; the first
    // mention keeps its place.
    if (page.empty() || std::find(pages.begin(), pages.end(), page) != pages.end()) continue;
    pages.push_back(std::move(page));
  }
  Json suggested = Json::array();
  std::string suggestion;
  if (pages.empty()) {
    suggestion = period->no_page;
  } else if (pages.size() == 1) {
    suggested.push_back(pages[0]);
    suggestion = fmt::format(fmt::runtime(period->one_page), pages[0]);
  } else {
    // Pages mentioned first and second appear in reverse order, in the list and in the sentence
    // alike; later ones are not used.
    suggested.push_back(pages[1]);
    suggested.push_back(pages[0]);
    suggestion = fmt::format(fmt::runtime(period->two_pages), pages[1], pages[0]);
  }
  Json reply = Json::object();
  reply["greeting"] = period->greeting;
  reply["suggested_pages"] = std::move(suggested);
  reply["suggestion_text"] = std::move(suggestion);
  return dump_json(reply);
}

}  // namespace kestry::ai
