/*
 * Rebuilds the context and prompt for a request and reports what went into them and how large each
 * part is. Sections are gathered into one ContextSections, which holds the texts and, beside them,
 * the reports about them. The texts are then joined, cut to the token budget and put into the chat
 * template with the system prompt, time line, scope and user prompt. The cut keeps the front, so
 * the order in which sections are added decides which survive a tight budget.
 */
#include "ai/context_inspector.h"

#include <fmt/format.h>

#include "ai/assistant_deadlines.h"
#include "ai/assistant_text.h"
#include "ai/context_parsing.h"
#include "ai/context_texts.h"
#include "ai/request_precedence.h"
#include "ai/scope_context.h"
#include "ai/scoped_prompt.h"
#include "common/unicode.h"
#include "db/page_fts.h"
#include "db/page_lookup.h"
#include "db/scope_rows.h"
#include "db/task_rows.h"
#include "db/workspace_db.h"

namespace kestry::ai {
namespace {

// The request's fields with their defaults filled in, so that the section builders and the final
// prompt use the same values.
struct Effective {
  std::string prompt;
  std::string title;
  std::string scope_label;
  std::string page_context;
};

// Adds the scope's tasks, events and page snippets as a single section. Its item count is the sum
// of the three: 2 tasks, 1 event and 3 snippets count as 6.
void gathered(const db::Connection& conn, const AiPayload& request, const Effective& e,
              const Now& now, ContextSections& out) {
  const ScopeRequest scope = scope_request_for(resolve_oskel_request(request), e.scope_label);
  ScopeContext context = build_scope_context(conn, scope, e.prompt, now);
  const std::uint64_t tasks = context.tasks.size();
  const std::uint64_t events = context.events.size();
  const std::uint64_t pages = context.snippets.size();
  out.add(std::move(context.text), texts::kGathererLabel,
          {fmt::format(texts::kGathererDetail, tasks, events, pages)}, tasks + events + pages);
}

std::string node_id_text(const std::optional<std::string>& id) {
  return id ? fmt::format(texts::kNodeIdSome, *id) : std::string(texts::kNodeIdNone);
}

// Adds up to 8 page heads for the scope node. A failed query leaves the section out and does not
// fail the report.
void document_tree(const db::Connection& conn, const std::optional<std::string>& node,
                   ContextSections& out) {
  auto nodes = db::query_scoped_context_heads(conn, node, 8);
  if (!nodes) return;
  ListSection tree(texts::kTreeHeader);
  for (const auto& n : *nodes) {
    // The estimate in the detail line is taken from this cut text, not from the full page, so it
    // reflects what is sent.
    const std::string cut = cut_with_ellipsis(n.content, 600);
    tree.item(fmt::format(texts::kTreeLine, n.title, texts::kPageNodeType, cut),
              fmt::format(texts::kTreeDetail, n.title, texts::kPageNodeType, estimate_tokens(cut)));
  }
  tree.emit_to(out, texts::kTreeLabel);
}

// Adds up to 10 tasks that are not done. Missing priorities and due dates are replaced by fixed
// wording, so each line has the same shape.
void active_tasks(const db::Connection& conn, const std::optional<std::string>& node,
                  ContextSections& out) {
  auto tasks = db::query_scoped_task_heads(conn, node, 10, [](const db::ScopedTask& t) {
    // Lower-cased first, so the letter case of a stored status does not affect the test.
    return !is_done_status(to_lower_full(t.status));
  });
  if (!tasks) return;
  ListSection list(texts::kScopedTasksHeader);
  for (const auto& t : *tasks) {
    const std::string priority = t.priority.value_or(std::string(texts::kNormalPriority));
    const std::string due = t.due_date.value_or(std::string(texts::kNoDeadline));
    list.item(fmt::format(texts::kOriginTaskLine, t.status, t.title, priority, due, t.source_title),
              fmt::format(texts::kFollowTaskDetail, t.status, t.title, priority, due));
  }
  list.emit_to(out, texts::kScopedTasksLabel);
}

// Looks up each mentioned name as a page id or title and adds one text per page found, all under a
// single report. A name mentioned twice is looked up and added twice.
void mentioned_pages(const db::Connection& conn, const std::vector<std::string>& names,
                     ContextSections& out) {
  std::vector<std::string> details;
  std::vector<std::string> pages;
  for (const auto& name : names) {
    auto page = db::find_page_by_id_or_title(conn, name);
    if (!page) {
      // A name without a page adds a detail but no text. With two names and one page found, the
      // report has 2 details and an item count of 1.
      details.push_back(fmt::format(texts::kReferencedMissing, name));
      continue;
    }
    std::string section = fmt::format(texts::kReferencedPage, name, page->first,
                                      cut_with_ellipsis(page->second, 3500));
    details.push_back(fmt::format(texts::kReferencedDetail, name, page->first,
                                  estimate_tokens(section)));
    pages.push_back(std::move(section));
  }
  // When no page was found the whole section is dropped, including the details about the missing
  // names.
  if (pages.empty()) return;
  ContextSectionReport report;
  report.label = std::string(texts::kReferencedLabel);
  report.details = std::move(details);
  report.item_count = pages.size();
  for (auto& page : pages) {
    // The sizes must be read before the text is moved out in the last step of the loop. The count
    // is in bytes, and the token figure is a sum of estimates rounded up page by page.
    report.char_count += page.size();
    report.token_count += estimate_tokens(page);
    out.texts.push_back(std::move(page));
  }
  out.reports.push_back(std::move(report));
}

// Gives the fallback when the key is absent or holds something other than a string, such as null,
// so `get` is not called on the wrong type.
std::string string_member(const ToolJson& o, const char* key, std::string_view fallback) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// `conn` is absent without a workspace, and also when the database cannot be opened: every
// database section is then left out, as each would have been alone.
void request_sections(const db::Connection* conn, const AiPayload& request, const Effective& e,
                      const Now& now, ContextSections& out) {
  // The scope banner needs no database, so it is added even without a connection.
  out.add(fmt::format(texts::kScopeBanner, e.scope_label), texts::kBannerLabel,
          {fmt::format(texts::kScopeBannerDetail, e.scope_label, node_id_text(request.scope_node_id))},
          1);
  if (conn) {
    document_tree(*conn, request.scope_node_id, out);
    active_tasks(*conn, request.scope_node_id, out);
    if (request.mentioned_pages && !request.mentioned_pages->empty()) {
      mentioned_pages(*conn, *request.mentioned_pages, out);
    }
  }
  if (!e.page_context.empty()) {
    // The open page's text comes with the request, so this section too works without a connection.
    // The estimate below covers the whole note, including the wording around the text.
    std::string note = fmt::format(texts::kOpenNote, e.title, cut_with_ellipsis(e.page_context, 2500));
    const std::string detail = fmt::format(texts::kOpenNoteDetail, e.title, estimate_tokens(note));
    out.add(std::move(note), texts::kOpenNoteLabel, {detail}, 1);
  }
  // The search hits and deadlines that follow need the database.
  if (!conn) return;
  ListSection hits(texts::kTopHitsHeader);
  for (const auto& hit : db::search_pages_fts(*conn, e.prompt, 3)) {
    hits.item(fmt::format(texts::kHitLine, hit.id, hit.snippet),
              fmt::format(texts::kTopHitDetail, hit.id, estimate_tokens(hit.snippet)));
  }
  hits.emit_to(out, texts::kFtsLabel);
  ListSection deadlines(texts::kDeadlinesHeader);
  // Asks for tasks of every status due up to 14 days ahead, overdue ones included, and stops after
  // 5.
  for (const auto& d : list_tasks_for_assistant(*conn, 14, std::nullopt, now.instant, 5)) {
    const std::string title = string_member(d, "title", texts::kDeadlineTitle);
    const std::string due = string_member(d, "dueDate", texts::kDeadlineDue);
    const std::string status = string_member(d, "status", texts::kDeadlineStatus);
    deadlines.item(fmt::format(texts::kDeadlineLine, title, due, status),
                   fmt::format(texts::kDeadlineDetail, title, due, status));
  }
  deadlines.emit_to(out, texts::kDeadlinesLabel);
}

}  // namespace

// Runs in a fixed order: fill in defaults, open the database, gather sections, join and cut them,
// then fill the template. Trouble opening the database gives a smaller report, not an error.
ContextInspectorReport build_context_inspector_report(const std::optional<std::string>& workspace,
                                                      const AiPayload& request,
                                                      std::uint64_t context_window,
                                                      const Now& now) {
  // Only the prompt is trimmed; title, scope label and page context are used as they came.
  const Effective e{trim_unicode(request.prompt.value_or("")),
                    request.title.value_or(std::string(texts::kDefaultTitle)),
                    request.scope_label.value_or(std::string(texts::kDefaultScopeLabel)),
                    request.page_context.value_or("")};
  const std::string time_line = current_time_line(now);
  ContextSections sections;
  // One connection for the whole report: the sections then share its page cache, where a
  // connection of their own would each start cold.
  std::optional<db::Connection> conn;
  if (workspace) {
    // A failed open leaves `conn` empty, which the code below treats like a request without a
    // workspace.
    if (auto opened = db::open_workspace_db(*workspace)) conn = std::move(*opened);
  }
  // Points into the local optional, so it is valid only while this function runs and `conn` is not
  // reassigned.
  const db::Connection* shared = conn ? &*conn : nullptr;
  // Comes before the other sections, so its text stands at the front, where the budget cut reaches
  // it last.
  if (shared && !is_blank(*workspace)) gathered(*shared, request, e, now, sections);
  // A context payload replaces the ordinary request sections; the two paths do not mix.
  if (request.context_payload) {
    build_scoped_prompt(shared, e.prompt, *request.context_payload, context_window, sections);
  } else {
    request_sections(shared, request, e, now, sections);
  }

  ContextInspectorReport r;
  std::string raw;
  for (std::size_t i = 0; i < sections.texts.size(); ++i) {
    // The joiner goes between sections only, and its bytes count towards the raw size.
    if (i > 0) raw += texts::kSectionJoin;
    raw += sections.texts[i];
  }
  r.raw_context_bytes = raw.size();
  r.raw_context_tokens = estimate_tokens(raw);
  r.context_token_limit = context_budget(context_window);
  // The raw figures above describe the context before this cut and the ones below after it, so
  // comparing them shows how much was lost.
  const std::string context = truncate_to_token_budget(raw, r.context_token_limit);
  r.context_bytes = context.size();
  r.context_tokens = estimate_tokens(context);

  // The system prompt gets a report but no entry in `sections.texts`, so it is neither part of the
  // raw context figures nor shortened by the budget.
  ContextSectionReport system;
  system.label = std::string(texts::kSystemPromptLabel);
  system.details = {std::string(texts::kSystemPromptDetail)};
  system.item_count = 1;
  system.char_count = texts::kSystemPrompt.size();
  system.token_count = estimate_tokens(texts::kSystemPrompt);
  sections.reports.push_back(std::move(system));

  // Only `context` has been held to the token limit. The user's prompt goes in whole, so the
  // prompt figures below can exceed that limit.
  r.prompt_text = fmt::format(texts::kChatTemplate, texts::kSystemPrompt, time_line, e.scope_label,
                              context, e.prompt);
  r.prompt_bytes = r.prompt_text.size();
  r.prompt_tokens = estimate_tokens(r.prompt_text);
  r.scope_label = e.scope_label;
  r.title = e.title;
  // Moved out only now, after the system prompt's report has been added as the last entry.
  r.section_reports = std::move(sections.reports);
  r.scope_node_id = request.scope_node_id;
  r.context_window = context_window;
  return r;
}

}  // namespace kestry::ai
