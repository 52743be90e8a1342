/*
 * Answers an assistant request from phrase matching and prepared texts. `compose_assistant_reply`
 * gathers the request into a `Request`, tests the lower-cased text against the intents in a fixed
 * order and lets the first that fits build the reply. Most builders join a text for the reader
 * with a `tool_block` that names a tool and its arguments; the search, read and deadline ones also
 * query the workspace themselves. Texts are formatted through `fmt::runtime`, so placeholders that
 * do not fit their arguments show up as an exception at run time, not when compiling.
 */
#include "ai/intent_engine.h"

#include <fmt/format.h>

#include "ai/assistant_deadlines.h"
#include "ai/assistant_text.h"
#include "ai/intent_matchers.h"
#include "ai/intent_texts.h"
#include "ai/phrase_tests.h"
#include "ai/tool_block.h"
#include "ai/workspace_tools.h"
#include "common/unicode.h"
#include "workspace/export/printable_document.h"

namespace kestry::ai {
namespace {

namespace texts = intent_texts;
using fmt::runtime;

// What every intent reads: the request as received and lower-cased, the scope and page labels.
struct Request {
  // Borrowed from the caller's arguments, like the other references here, so a `Request` must not
  // outlive the call that made it.
  const std::string& prompt;
  // Used for matching only; text shown or stored is cut from `prompt`, which keeps its case.
  std::string lowered;
  std::string scope;
  std::string title;
  const std::optional<std::string>& workspace;
  const GenerationJob& job;
  const Now& now;
};

// Values placed into the html_content of a block come from page titles and file names.
std::string html(std::string_view text) { return workspace::escape_html_text(text); }

// Guards against tool output of any shape: a non-object, a missing key, null or a number all give
// the fallback. An empty string is returned as it is.
std::string text_member(const ToolJson& object, const char* key, std::string_view fallback) {
  if (object.is_object()) {
    auto it = object.find(key);
    if (it != object.end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(fallback);
}

bool is_welcome(const Request& r) {
  const auto& title = r.job.payload.title;
  if (title && title->size() == texts::kWelcomeTitle.size() &&
      equals_ignoring_ascii_case(*title, texts::kWelcomeTitle)) {
    return true;
  }
  // Naming both `suggestion_text` and `suggested_pages` also marks a welcome request; one alone
  // does not.
  return contains_any(r.lowered, texts::kWelcomePhrases) ||
         (r.lowered.find("suggestion_text") != std::string::npos &&
          r.lowered.find("suggested_pages") != std::string::npos);
}

// General verbs such as "rewrite" and "edit" count only together with a page word, so that other
// uses fall through to later intents. `p` must be lower-cased.
bool is_delegation(std::string_view p) {
  return contains_any(p, texts::kDelegatePhrases) ||
         (p.find("rewrite") != std::string_view::npos && contains_any(p, texts::kPageWords)) ||
         (p.find("edit") != std::string_view::npos && contains_any(p, texts::kEditPageWords)) ||
         (p.find("fix grammar") != std::string_view::npos && contains_any(p, texts::kPageWords));
}

std::string delegate_reply(const Request& r) {
  // Strips from the original prompt to keep its case. If the request was nothing but the phrase,
  // the whole of it becomes the instruction.
  std::string instruction = trim_unicode(strip_phrases(r.prompt, texts::kDelegateStrip));
  if (instruction.empty()) instruction = trim_unicode(r.prompt);
  return fmt::format(runtime(texts::kDelegateLead), r.title, instruction) +
         tool_block("delegate_to_toval", {{"instruction", instruction}, {"mode", "page"}});
}

std::string event_reply(const Request& r) {
  const std::string stripped = trim_unicode(strip_phrases(r.prompt, texts::kEventStrip));
  const std::string title =
      stripped.empty() ? std::string(texts::kDefaultEventTitle) : std::string(unquote(stripped));
  // The calendar day in the zone of `now`: 23:30 UTC is already the next day two hours further
  // east.
  const std::string day = format_date_ymd(local_date(r.now.instant, r.now.zone));
  return fmt::format(runtime(texts::kEventLead), title, r.scope) +
         tool_block("create_event", {{"title", title},
                                     {"date", day},
                                     {"start_time", std::string(texts::kEventStart)},
                                     {"end_time", std::string(texts::kEventEnd)},
                                     {"is_all_day", false},
                                     {"page_id", nullptr}});
}

std::string tag_reply(const Request& r) {
  // The first word found in this order decides, so a request with both "delete" and "rename" is a
  // delete; with none it is a create.
  const std::string_view op = r.lowered.find("delete") != std::string::npos    ? "delete"
                              : r.lowered.find("rename") != std::string::npos  ? "rename"
                              : r.lowered.find("recolor") != std::string::npos ? "recolor"
                                                                               : "create";
  ToolOperation operation{{"op", std::string(op)},
                          {"name", std::string(texts::kTagName)},
                          {"color", std::string(texts::kTagColor)}};
  return fmt::format(runtime(texts::kTagLead), r.scope) +
         tool_block("manage_tags", {{"operations", std::vector<ToolOperation>{operation}}});
}

std::string folder_reply() {
  ToolOperation operation{{"op", "create_folder"},
                          {"target_path", std::string(texts::kFolderTarget)}};
  return std::string(texts::kFolderLead) +
         tool_block("refactor_files_and_folders",
                    {{"operations", std::vector<ToolOperation>{operation}}});
}

std::string search_reply(const Request& r) {
  // Written as one expression because the views point into the temporary that `strip_phrases`
  // returns; `trim_unicode` copies the result before it is gone.
  std::string query =
      trim_unicode(unquote(trim_unicode_view(strip_phrases(r.prompt, texts::kSearchStrip))));
  if (query.empty()) query = trim_unicode(r.prompt);
  std::string reply = fmt::format(runtime(texts::kSearchHeader), query, r.scope);
  const auto result = run_workspace_tool(r.workspace, "search_workspace",
                                         ToolJson{{"query", query}, {"limit", 5}}, r.now.instant);
  // Neither a failure nor an empty result gets a tool block; each ends with its own text.
  if (!result) return reply + std::string(texts::kSearchFailed);
  ToolJson hits = ToolJson::array();
  // Any other shape leaves `hits` an empty array and is answered as no match.
  if (result->is_object() && result->contains("results") && (*result)["results"].is_array()) {
    hits = (*result)["results"];
  }
  if (hits.empty()) return reply + fmt::format(runtime(texts::kSearchNone), query);
  reply += fmt::format(runtime(texts::kSearchFound), hits.size());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    reply += fmt::format(
        runtime(texts::kSearchHit), i + 1, text_member(hits[i], "title", texts::kSearchHitTitle),
        text_member(hits[i], "id", ""), trim_unicode(text_member(hits[i], "snippet", "")));
  }
  return reply + tool_block("search_workspace", {{"query", query}});
}

// Nothing when the page is not found: the request goes on to the later intents.
std::optional<std::string> read_reply(const Request& r) {
  const std::string target = resolve_target_page(r.prompt, r.job.payload);
  const auto result =
      run_workspace_tool(r.workspace, "read_page", ToolJson{{"page_id", target}}, r.now.instant);
  if (!result || !result->is_object()) return std::nullopt;
  const auto found = result->find("found");
  // Only a true boolean passes; a missing or differently typed `found` counts as not found.
  if (found == result->end() || !found->is_boolean() || !found->get<bool>()) return std::nullopt;
  const std::string shown = text_member(*result, "title", target);
  std::string content = text_member(*result, "content", "");
  // Measured in bytes, so text beyond ASCII reaches the limit with fewer characters.
  if (content.size() > texts::kReadContentLimit) {
    content = cut_with_ellipsis(content, texts::kReadContentLimit);
  }
  return fmt::format(runtime(texts::kReadHeader), shown, r.scope, content) +
         tool_block("read_page", {{"page_id", target}});
}

std::string append_reply(const Request& r) {
  const std::string target = resolve_target_page(r.prompt, r.job.payload);
  const std::string mode = r.lowered.find("prepend") != std::string::npos   ? "prepend"
                           : r.lowered.find("replace") != std::string::npos ? "replace"
                                                                            : "append";
  std::string lead;
  std::string body;
  // Each branch makes two versions: markdown quoted in the lead and HTML for the block. Poem words
  // win over summary words.
  if (contains_any(r.lowered, texts::kPoemWords)) {
    auto poem = canned_poem(r.prompt);
    lead = fmt::format(runtime(texts::kPoemAppendLead), target, r.scope, poem.markdown);
    body = std::move(poem.html);
  } else if (contains_any(r.lowered, texts::kSummaryWords)) {
    const std::string markdown = fmt::format(runtime(texts::kSummaryMarkdown), target, r.scope);
    lead = fmt::format(runtime(texts::kSummaryAppendLead), target, markdown);
    body = fmt::format(runtime(texts::kSummaryHtml), html(r.scope));
  } else {
    std::string heading = strip_phrases(r.prompt, texts::kAppendStrip);
    // The form with "@" goes first. Removing "Notes" first from "plan @Notes" would leave a stray
    // "@" in the heading.
    heading = replace_all(heading, "@" + target, "");
    heading = trim_unicode(replace_all(heading, target, ""));
    if (heading.empty()) heading = texts::kDefaultHeading;
    const std::string markdown = fmt::format(runtime(texts::kNotesMarkdown), heading, r.scope);
    lead = fmt::format(runtime(texts::kNotesAppendLead), target, markdown);
    // Escaped only here, since the heading comes from the request and goes into HTML.
    body = fmt::format(runtime(texts::kNotesHtml), html(heading), html(r.scope));
  }
  return lead + tool_block("update_page_content",
                           {{"target_page", target}, {"mode", mode}, {"html_content", body}});
}

std::string kanban_reply(const Request& r) {
  const std::string stripped = trim_unicode(strip_phrases(r.prompt, texts::kKanbanStrip));
  std::string name;
  if (!stripped.empty()) {
    name = std::string(unquote(stripped)) + std::string(texts::kBoardSuffix);
  } else if (!r.title.empty() && r.title != texts::kDefaultTitle) {
    // `title` holds the default when the payload had none, so only a title that differs from it
    // can name the board.
    name = r.title + std::string(texts::kBoardSuffix);
  } else {
    name = texts::kDefaultBoard;
  }
  // A board is proposed through `create_task`, with the board name as the task's title.
  return fmt::format(runtime(texts::kKanbanLead), name, r.scope) +
         tool_block("create_task", {{"title", name}, {"priority", "medium"}});
}

std::string task_reply(const Request& r) {
  const std::string stripped = trim_unicode(strip_phrases(r.prompt, texts::kTaskStrip));
  const std::string title =
      stripped.empty() ? std::string(texts::kDefaultTaskTitle) : std::string(unquote(stripped));
  // Checked from urgent down, so "urgent" wins when several words appear; no word gives medium.
  const std::string_view priority = r.lowered.find("urgent") != std::string::npos ? "urgent"
                                    : r.lowered.find("high") != std::string::npos ? "high"
                                    : r.lowered.find("low") != std::string::npos  ? "low"
                                                                                  : "medium";
  return fmt::format(runtime(texts::kTaskLead), title, r.scope) +
         tool_block("create_task",
                    {{"title", title}, {"priority", std::string(priority)}, {"page_id", nullptr}});
}

std::string task_update_reply(const Request& r) {
  const bool done = contains_any(r.lowered, {"done", "complete"});
  const std::string_view priority = r.lowered.find("urgent") != std::string::npos ? "urgent"
                                    : r.lowered.find("high") != std::string::npos ? "high"
                                                                                  : "medium";
  return fmt::format(runtime(texts::kTaskUpdateLead), r.scope) +
         tool_block("update_task", {{"title", std::string(texts::kTaskUpdateTitle)},
                                    {"status", done ? "Done" : "To Do"},
                                    {"priority", std::string(priority)}});
}

std::string deadlines_reply(const Request& r) {
  // "month" widens the window from 14 to 30 days.
  const int days = r.lowered.find("month") != std::string::npos ? 30 : 14;
  std::string reply = fmt::format(runtime(texts::kDeadlineHeader), days, r.scope);
  std::vector<ToolJson> entries;
  // Without a workspace the list stays empty and gets the same answer as one with no tasks due.
  if (r.workspace)
    entries = list_tasks_for_assistant(r.workspace, days, std::nullopt, r.now.instant);
  if (entries.empty()) return reply + std::string(texts::kDeadlineNone);
  for (std::size_t i = 0; i < entries.size() && i < texts::kDeadlinesShown; ++i) {
    reply += fmt::format(runtime(texts::kDeadlineLine),
                         text_member(entries[i], "title", texts::kDeadlineTitle),
                         text_member(entries[i], "dueDate", texts::kDeadlineDue),
                         text_member(entries[i], "source", texts::kDeadlineSource));
  }
  return reply;
}

// The title goes unescaped into the lead and the block's `title`, but escaped into the HTML.
std::string new_page_reply(const Request& r) {
  const std::string title = extract_new_page_title(r.prompt);
  return fmt::format(runtime(texts::kNewPageLead), title, r.scope) +
         tool_block("create_new_doc_page",
                    {{"title", title},
                     {"html_content",
                      fmt::format(runtime(texts::kNewPageHtml), html(title), html(r.scope))}});
}

bool is_read_request(std::string_view p) {
  // The trailing space keeps a prompt that starts with "ready" from passing this first test. An
  // append request that also speaks of reading is left to `append_reply`.
  return (p.starts_with("read ") || contains_any(p, texts::kReadPhrases)) &&
         !match_append_intent(p);
}

bool is_task_request(std::string_view p) {
  return contains_any(p, texts::kTaskPhrases) || p.starts_with("todo:") ||
         contains_any(p, texts::kScheduleTaskPhrases);
}

}  // namespace

std::string format_date_ymd(date::year_month_day day) {
  // Zero-padded to a fixed width, so month 3 and day 7 end the text with "-03-07".
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()),
                     static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
}

// The order of the tests is part of the behaviour, as a request can fit several. Append comes
// before the poem and summary tests, so a poem meant for a page reaches `append_reply` and only
// the other poem requests get it as plain text.
std::string compose_assistant_reply(const std::string& prompt,
                                    const std::optional<std::string>& workspace,
                                    const GenerationJob& job, const Now& now) {
  const auto& payload = job.payload;
  // Filled by position, so the order must follow the fields of `Request`.
  const Request r{prompt,
                  to_lower_full(prompt),
                  payload.scope_label.value_or(std::string(texts::kDefaultScope)),
                  payload.title.value_or(std::string(texts::kDefaultTitle)),
                  workspace,
                  job,
                  now};
  // A view into `r.lowered`, valid as long as `r`.
  const std::string_view p = r.lowered;
  if (is_welcome(r)) return time_of_day_greeting(prompt, payload);
  if (is_delegation(p)) return delegate_reply(r);
  if (contains_any(p, texts::kEventPhrases)) return event_reply(r);
  if (p.find("tag") != std::string_view::npos && contains_any(p, texts::kTagPhrases)) {
    return tag_reply(r);
  }
  if (contains_any(p, texts::kFolderPhrases)) return folder_reply();
  if (p.starts_with("search") || contains_any(p, texts::kSearchPhrases)) return search_reply(r);
  if (is_read_request(p)) {
    // The one intent that can decline: when the page is not found the tests below still run.
    if (auto reply = read_reply(r)) return std::move(*reply);
  }
  if (match_append_intent(p)) return append_reply(r);
  // "kanban" is enough alone, "board" needs a second word.
  if (p.find("kanban") != std::string_view::npos ||
      (p.find("board") != std::string_view::npos && contains_any(p, texts::kKanbanBoardWords))) {
    return kanban_reply(r);
  }
  if (is_task_request(p)) return task_reply(r);
  if (contains_any(p, texts::kTaskUpdatePhrases)) return task_update_reply(r);
  if (contains_any(p, texts::kDeadlinePhrases)) return deadlines_reply(r);
  if (match_create_page_intent(p)) return new_page_reply(r);
  if (contains_any(p, texts::kPoemWords)) {
    return fmt::format(runtime(texts::kPoemLead), canned_poem(prompt).markdown);
  }
  if (contains_any(p, texts::kSummaryWords)) {
    return fmt::format(runtime(texts::kWorkspaceSummary), r.scope, r.title);
  }
  // Reached when nothing matched, so such a request still gets an answer.
  return fmt::format(runtime(texts::kDefaultCard), r.scope);
}

}  // namespace kestry::ai
