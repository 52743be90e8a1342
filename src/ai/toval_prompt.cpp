/*
 * Turns an editor payload into the text of a prompt and tidies the model's answer.
 * build_ring_context collects lines in a fixed order, from the time and the text around the cursor
 * out to the workspace, and cuts the joined result to a token budget. format_toval_prompt takes
 * that string as ring_context; clean_toval_reply needs nothing but the reply. Text fields pass
 * through trimmed, so an absent one and a blank one are treated alike.
 */
#include "ai/toval_prompt.h"

#include <fmt/format.h>

#include "ai/assistant_text.h"
#include "ai/generation_texts.h"
#include "ai/list_text.h"
#include "ai/scope_context.h"
#include "common/unicode.h"

namespace kestry::ai {
namespace {

namespace texts = generation_texts;
using fmt::runtime;

std::string trimmed(const std::optional<std::string>& text) {
  return text ? trim_unicode(*text) : std::string();
}

void add_block_lines(std::vector<std::string>& lines, std::string_view line_template,
                     const std::vector<std::string>& entries) {
  for (const auto& entry : entries) {
    std::string t = trim_unicode(entry);
    // The entry goes in as an argument, so braces in it stay literal; the template itself is
    // checked only here, and fmt throws if it is malformed.
    if (!t.empty()) lines.push_back(fmt::format(runtime(line_template), t));
  }
}

ScopeRequest ring_scope_request(const AiPayload& p) {
  ScopeRequest request;
  request.scope_mode = p.scope_mode.value_or(std::string(texts::kDefaultScopeMode));
  request.scope_label = p.scope_label;
  // The title stands in for an absent page id. The test is for presence, so an id that is present
  // but empty is kept.
  request.active_page_id = p.active_page_id ? p.active_page_id : p.title;
  request.open_tab_ids = p.open_tab_ids.value_or(std::vector<std::string>{});
  request.manual_scope_page_ids = p.manual_scope_page_ids.value_or(std::vector<std::string>{});
  request.mentioned_page_ids = p.mentioned_pages.value_or(std::vector<std::string>{});
  request.cursor_block_index = p.cursor_block_index;
  return request;
}

void add_workspace_lines(std::vector<std::string>& lines, const AiPayload& p,
                         const std::string& workspace, const Now& now) {
  const auto context =
      gather_scope_context(workspace, ring_scope_request(p), trimmed(p.prompt), now);
  if (!context) return;
  const auto& tabs = context->tab_lines;
  if (!tabs.empty()) {
    const std::vector<std::string> first(
        tabs.begin(), tabs.begin() + std::min(tabs.size(), texts::kRingTabLines));
    lines.push_back(fmt::format(runtime(texts::kRingTabs), fmt::join(first, "\n")));
  }
  // Tasks and events share one cap and tasks come first, so events only fill the places that tasks
  // leave.
  std::vector<std::string> urgent;
  for (const auto& task : context->tasks) {
    if (urgent.size() == texts::kRingUrgentLines) break;
    urgent.push_back(task.line);
  }
  for (const auto& event : context->events) {
    if (urgent.size() == texts::kRingUrgentLines) break;
    urgent.push_back(event.line);
  }
  if (!urgent.empty()) {
    lines.push_back(fmt::format(runtime(texts::kRingUrgent), fmt::join(urgent, "\n")));
  }
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string build_ring_context(const AiPayload& p, const std::optional<std::string>& style_profile,
                               const std::optional<std::string>& workspace, const Now& now) {
  std::vector<std::string> lines{current_time_line(now)};
  if (p.cursor_block_index)
    lines.push_back(fmt::format(runtime(texts::kRingCursor), *p.cursor_block_index));
  if (p.blocks_above) {
    const auto& above = *p.blocks_above;
    // Keeps the blocks nearest the cursor, in their original order. The size test stops the
    // unsigned subtraction from wrapping. Blanks are dropped after the window is chosen, so a
    // blank neighbour gives fewer lines instead of reaching further up.
    const std::size_t from =
        above.size() > texts::kRingWindow ? above.size() - texts::kRingWindow : 0;
    add_block_lines(lines, texts::kRingPrevious, {above.begin() + from, above.end()});
  }
  if (auto a = trimmed(p.active_block); !a.empty())
    lines.push_back(fmt::format(runtime(texts::kRingActive), a));
  if (auto s = trimmed(p.selected_text); !s.empty()) {
    lines.push_back(fmt::format(runtime(texts::kRingSelected), s));
  }
  if (p.blocks_below) {
    const auto& below = *p.blocks_below;
    add_block_lines(lines, texts::kRingNext,
                    {below.begin(), below.begin() + std::min(below.size(), texts::kRingWindow)});
  }
  if (auto h = trimmed(p.section_heading); !h.empty()) {
    lines.push_back(fmt::format(runtime(texts::kRingHeading), h));
  }
  if (p.section_blocks && !p.section_blocks->empty()) {
    const std::string section =
        fmt::format("{}", fmt::join(nonblank_entries(*p.section_blocks), "\n"));
    // Blank blocks alone join to an empty string, which gets no label. Other text is cut to the
    // section's own budget first, then again with everything else to kRingTokens.
    if (!section.empty()) {
      lines.push_back(fmt::format(runtime(texts::kRingSection),
                                  truncate_to_token_budget(section, texts::kSectionTokens)));
    }
  }
  if (auto t = trimmed(p.title); !t.empty())
    lines.push_back(fmt::format(runtime(texts::kRingTitle), t));
  if (p.outline_headings && !p.outline_headings->empty()) {
    const auto& outline = *p.outline_headings;
    const std::vector<std::string> first(
        outline.begin(), outline.begin() + std::min(outline.size(), texts::kOutlineEntries));
    lines.push_back(
        fmt::format(runtime(texts::kRingOutline), fmt::join(first, texts::kOutlineSeparator)));
  }
  if (auto style = trimmed(style_profile); !style.empty()) {
    lines.push_back(fmt::format(runtime(texts::kRingStyle), style));
  }
  if (workspace && !is_blank(*workspace)) add_workspace_lines(lines, p, *workspace, now);
  return truncate_to_token_budget(fmt::format("{}", fmt::join(lines, "\n")), texts::kRingTokens);
}

std::string format_toval_prompt(const AiPayload& payload, std::string_view ring_context) {
  const bool selection = !trimmed(payload.selected_text).empty();
  return fmt::format(runtime(texts::kTovalPrompt), texts::kTovalSystem,
                     selection ? texts::kSelectionMode : texts::kCursorMode, ring_context,
                     trimmed(payload.prompt));
}

// Each step works on what the one before it left, so the order matters. A reply made of an html
// fence, a line "<p>Hi</p>" and a closing fence loses 7 bytes in front and 3 at the end, is
// trimmed to "<p>Hi</p>" and ends as "Hi".
std::string clean_toval_reply(std::string_view reply) {
  constexpr std::string_view kFence = "```";
  std::string_view text = trim_unicode_view(reply);
  const bool fenced = text.starts_with(kFence);
  if (text.starts_with("```html")) {
    text.remove_prefix(7);
  } else if (text.starts_with("```markdown")) {
    text.remove_prefix(11);
  } else if (fenced && text.find('\n') == std::string_view::npos) {
    // A bare or otherwise tagged fence is removed only from a one-line text. Over several lines it
    // stays, and the test below then keeps the closing fence too.
    text.remove_prefix(3);
  }
  if (text.ends_with(kFence) && !text.starts_with(kFence)) text.remove_suffix(3);
  // The line breaks a fence leaves behind would hide a preamble or a paragraph wrapper.
  text = trim_unicode_view(text);
  // At most one preamble goes, the first in the list that matches; of two that begin alike, the
  // longer must be listed first to be removed whole.
  for (auto preamble : texts::kPreambles) {
    if (starts_with_ignoring_ascii_case(text, preamble)) {
      text = trim_unicode_start_view(text.substr(preamble.size()));
      break;
    }
  }
  if (text.size() > 3 && text.starts_with("<p>") && text.ends_with("</p>")) {
    // "<p>" and "</p>" cannot overlap, so such a text has at least 7 bytes.
    const std::string_view inner = text.substr(3, text.size() - 7);
    // A second "<p>" inside means the outer tags belong to different paragraphs: stripping
    // "<p>a</p><p>b</p>" would leave "a</p><p>b". Text holding a list keeps its wrapper as well.
    if (inner.find("<p>") == std::string_view::npos &&
        inner.find("<ul>") == std::string_view::npos &&
        inner.find("<ol>") == std::string_view::npos) {
      text = inner;
    }
  }
  return trim_unicode(text);
}

}  // namespace kestry::ai
