/*
 * Turns a request into reply text by matching keywords in the lower-cased prompt and filling in
 * fixed templates. transform_selection settles the variant once, trims the selection and branches:
 * an empty one leads to cursor_block, anything else to operate, which splits it into lines,
 * decides whether they form a list and hands on to a helper. The variant v is passed down
 * unchanged and indexes the template arrays, so it has to stay within 0 to 3. In both branches the
 * first keyword group that matches decides, so the order of the tests is part of the behaviour.
 */
#include "ai/edit_engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "ai/assistant_text.h"
#include "ai/edit_texts.h"
#include "ai/list_text.h"
#include "ai/phrase_tests.h"
#include "common/random.h"
#include "common/unicode.h"

namespace kestry::ai {
namespace {

namespace texts = edit_texts;
using fmt::runtime;

std::string joined(const std::vector<std::string>& lines) {
  return fmt::format("{}", fmt::join(lines, "\n"));
}

std::string_view without_trailing_stops(std::string_view s) {
  while (s.ends_with('.')) s.remove_suffix(1);
  return s;
}

bool has_title(const AiPayload& payload) { return payload.title && !is_blank(*payload.title); }

std::string cursor_block(std::string_view p, const std::string& prompt, const AiPayload& payload,
                         int v) {
  const std::string page = has_title(payload) ? *payload.title : std::string(texts::kDefaultPage);
  const std::string request = trim_unicode(prompt);
  // Card phrases are tested before the plain words they contain; otherwise "task card" would stop
  // at "task".
  if (contains_any(p, texts::kTaskCardWords)) return std::string(texts::kTaskCard);
  if (contains_any(p, texts::kTaskWords)) return std::string(texts::kTasks[v]);
  if (contains_any(p, texts::kEventCardWords)) return std::string(texts::kEventCard);
  if (contains_any(p, texts::kEventWords)) return std::string(texts::kEvents[v]);
  if (contains_any(p, texts::kCalloutWords)) return std::string(texts::kCallouts[v]);
  if (contains_any(p, texts::kOverviewWords)) {
    return fmt::format(runtime(texts::kOverviews[v]), page);
  }
  if (contains_any(p, texts::kChecklistWords)) return std::string(texts::kChecklists[v]);
  if (contains_any(p, texts::kCodeWords)) return std::string(texts::kCodeSnippets[v]);
  if (contains_any(p, texts::kHeadingWords)) {
    return fmt::format(runtime(texts::kHeadings[v]), request);
  }
  // Only entry 0 uses the page; fmt ignores the spare argument for the others. Braces typed in the
  // request are safe from parsing, as it is an argument and not the format string.
  return fmt::format(runtime(texts::kDefaultSections[v]), request, page);
}

std::string expand(const std::string& s, const std::vector<std::string>& lines, bool list,
                   const AiPayload& payload, int v) {
  if (list) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
      const auto item = normalize_list_item(line);
      const std::string_view topic = classify_line_topic(to_lower_full(item.text));
      // The result can be dereferenced without an end check because classify_line_topic returns
      // the name of a kTopics row, the last one if no keyword matches.
      const auto& t = *std::find_if(texts::kTopics.begin(), texts::kTopics.end(),
                                    [&](const auto& entry) { return entry.name == topic; });
      out.push_back(fmt::format("{}{}: {}", item.marker, item.text, t.sentences[v]));
    }
    return joined(out);
  }
  std::string paragraph(texts::kExpandParagraphs[v]);
  // Only variant 0 has a wording that names the page; a blank title or "Untitled" keeps the
  // general paragraph.
  if (v == 0 && has_title(payload) && *payload.title != texts::kUntitled) {
    paragraph = fmt::format(runtime(texts::kExpandScoped), *payload.title);
  }
  return s + "\n\n" + paragraph;
}

std::string summarize(const std::string& s, const std::vector<std::string>& lines, bool list,
                      int v) {
  const std::size_t n = lines.size();
  if (!list) {
    // Trailing stops go because the templates bring their own punctuation: "Ship it..." becomes
    // "Ship it" and then "Ship it." in variant 0.
    const std::string core(without_trailing_stops(first_sentence(s).value_or(s)));
    return fmt::format(runtime(texts::kPlainSummaries[v]), core);
  }
  bool checkboxes = false;
  std::size_t completed = 0;
  for (const auto& line : lines) {
    // One line with a box is enough to put the whole list on the checkbox templates.
    checkboxes = checkboxes || contains_any(line, texts::kCheckboxMarks);
    if (contains_any(line, texts::kCompletedMarks) ||
        contains_any(to_lower_full(line), texts::kCompletedWords)) {
      ++completed;
    }
  }
  if (checkboxes) {
    // The counts are unsigned, so a plain subtraction would wrap if completed were the larger.
    const std::size_t open = n > completed ? n - completed : 0;
    const auto& t = texts::kCheckboxSummaries;
    switch (v) {
      case 0:
        return fmt::format(runtime(t[0]), completed, n);
      case 1:
        return fmt::format(runtime(t[1]), completed, n, open);
      case 2:
        return fmt::format(runtime(t[2]), n, completed, open);
      default:
        // Integer division rounds down: 2 of 3 lines gives 66. The test for zero keeps the
        // division defined.
        return fmt::format(runtime(t[3]), n, n == 0 ? 0 : completed * 100 / n);
    }
  }
  if (v == 0) {
    const std::vector<std::string> first(lines.begin(),
                                         lines.begin() + std::min(n, texts::kTakeawayLines));
    return std::string(texts::kTakeawaysHead) +
           fmt::format("{}", fmt::join(first, texts::kTakeawaysJoin)) +
           std::string(texts::kTakeawaysTail);
  }
  // Variant 0 has returned above, so v - 1 is 0 to 2 and fits the three entries.
  return fmt::format(runtime(texts::kListSummaries[v - 1]), n);
}

std::string bullets(const std::string& s, const std::vector<std::string>& lines, bool list, int v) {
  if (!list) return bullet_selection_text(s, v);
  std::vector<std::string> items;
  for (const auto& line : lines) items.push_back(strip_list_marker(line));
  switch (v) {
    case 0:
      return joined(format_dash_lines(items));
    case 1:
      return joined(format_checkbox_lines(items));
    case 2:
      return joined(format_numbered_lines(items));
    default:
      return joined(format_focus_lines(items));
  }
}

// Removes the prefix as often as it repeats without a gap. The prefix must not be empty, or the
// loop would never end.
std::string strip_leading(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return std::string(text);
}

std::string operate(const std::string& prompt, std::string_view p, const std::string& s,
                    const AiPayload& payload, int v) {
  const auto lines = nonblank_lines(s);
  const bool list = is_list_like(lines);
  // Earlier groups win: "expand the list" expands and never reaches the bullet test.
  if (contains_any(p, texts::kExpandWords)) return expand(s, lines, list, payload, v);
  if (contains_any(p, texts::kSummarizeWords)) return summarize(s, lines, list, v);
  if (contains_any(p, texts::kBulletWords)) return bullets(s, lines, list, v);
  if (contains_any(p, texts::kShortenWords)) {
    if (!list) return shorten_selection_text(s, v);
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(shorten_list_line(line, v));
    return joined(out);
  }
  if (contains_any(p, texts::kFixWords)) {
    if (!list) return fix_selection_text(s, v);
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(ensure_bullet(line));
    return joined(out);
  }
  if (contains_any(p, texts::kProfessionalWords)) {
    return fmt::format(runtime(texts::kProfessional[v]), s);
  }
  if (contains_any(p, texts::kCasualWords)) return fmt::format(runtime(texts::kCasual[v]), s);
  if (p.starts_with(texts::kReplaceWith) || p.starts_with(texts::kReplaceBy)) {
    return trim_unicode(
        strip_leading(strip_leading(prompt, texts::kReplaceWith), texts::kReplaceBy));
  }
  return fmt::format(runtime(texts::kGeneric[v]), s);
}

}  // namespace

int edit_variant(const AiPayload& payload) {
  // Successive counts walk through the variants and start again: 3 gives 3, 4 gives 0, 6 gives 2.
  if (payload.regeneration_count) return static_cast<int>(*payload.regeneration_count & 3);
  thread_local std::mt19937 generator(random_u32());
  // The 100 possible draws divide evenly by four, so each variant has 25 of them.
  return static_cast<int>(std::uniform_int_distribution<int>(0, 99)(generator) & 3);
}

std::string transform_selection(const std::string& prompt, const GenerationJob& job) {
  const auto& payload = job.payload;
  const int v = edit_variant(payload);
  const std::string lowered = to_lower_full(prompt);
  const std::string s = trim_unicode(payload.selected_text.value_or(std::string()));
  // A selection of white space alone is empty after trimming and is treated as a bare cursor.
  if (s.empty()) return cursor_block(lowered, prompt, payload, v);
  return operate(prompt, lowered, s, payload, v);
}

}  // namespace kestry::ai
