/*
 * Turns a context payload into prompt sections appended to the caller's ContextSections. The
 * overload taking a connection picks one scope, adds a banner, runs that scope's builder and then,
 * if it has a connection, adds search hits and mentioned pages. Lists are gathered in a
 * ListSection, cut off at a fixed number of items and handed over with emit_to. Only the workspace
 * builder looks at the context budget: it sums the counts returned by add and emit_to, and that
 * sum decides which of its later lists are built.
 */
#include "ai/scoped_prompt.h"

#include <fmt/format.h>

#include <algorithm>

#include "ai/assistant_text.h"
#include "ai/context_items.h"
#include "ai/context_texts.h"
#include "common/unicode.h"
#include "db/page_fts.h"
#include "db/page_lookup.h"
#include "db/tag_rows.h"
#include "db/workspace_db.h"

namespace kestry::ai {
namespace {

enum class Scope { follow_me, manual, workspace };

// Lets the builders loop over an absent list as over an empty one. The result refers either into
// the argument or to the static empty vector, so the optional passed in must outlive its use.
template <class T>
const std::vector<T>& list_or_empty(const std::optional<std::vector<T>>& list) {
  static const std::vector<T> kEmpty;
  return list ? *list : kEmpty;
}

// Gives an empty string without a connection, when the tag lookup fails and when the page has no
// tags, so the page text is then formatted with no suffix at all.
std::string tag_suffix(const db::Connection* conn, const std::string& page_id) {
  if (!conn) return "";
  auto tags = db::list_item_tags(*conn, page_id, "page");
  if (!tags || tags->empty()) return "";
  std::string joined;
  for (const auto& tag : tag_hashtags(*tags)) {
    if (!joined.empty()) joined += ", ";
    joined += tag;
  }
  return fmt::format(texts::kTagSuffix, joined);
}

// Only an absent priority gets the default text; one that is present but empty is passed on as it
// is. due_of treats the deadline in the same way.
std::string priority_of(const ContextTask& t) {
  return t.priority.value_or(std::string(texts::kNormalPriority));
}
std::string due_of(const ContextTask& t) { return t.due_date.value_or(std::string(texts::kNoDeadline)); }

void follow_me(const db::Connection* conn, const ContextPayload& p, std::size_t mentions,
               ContextSections& out) {
  if (p.active_page) {
    const auto& page = *p.active_page;
    // One mention of anything raises the limit from 2000 to 3000 tokens, whether or not it names
    // this page. The other two scopes match the mentions against each page's title and id instead.
    const std::string cut = truncate_to_token_budget(page.content, mentions > 0 ? 3000 : 2000);
    out.add(fmt::format(texts::kFollowPage, page.title, tag_suffix(conn, page.id), cut),
            mentions > 0 ? texts::kFollowPageMentionedLabel : texts::kFollowPageLabel,
            {fmt::format(texts::kPageTokensDetail, page.title, estimate_tokens(cut))}, 1);
  }
  ListSection tasks(texts::kFollowTasksHeader);
  for (const auto& t : list_or_empty(p.tasks)) {
    // The cap is tested before an item is added, so with 20 tasks in the payload the first 12 in
    // payload order are listed. The other capped lists work the same way; nothing is sorted here,
    // so the order of the payload decides what is dropped.
    if (tasks.items == 12) break;
    tasks.item(fmt::format(texts::kFollowTaskLine, t.status, t.title, priority_of(t), due_of(t)),
               fmt::format(texts::kFollowTaskDetail, t.status, t.title, priority_of(t), due_of(t)));
  }
  tasks.emit_to(out, texts::kFollowTasksLabel);
  ListSection events(texts::kFollowEventsHeader);
  for (const auto& e : list_or_empty(p.calendar_events)) {
    if (events.items == 10) break;
    events.item(fmt::format(texts::kFollowEventLine, e.title, e.start_time),
                fmt::format(texts::kFollowEventDetail, e.title, e.start_time));
  }
  events.emit_to(out, texts::kFollowEventsLabel);
}

void manual(const ContextPayload& p, const std::vector<std::string>& mentions,
            ContextSections& out) {
  ListSection docs(texts::kManualDocsHeader);
  for (const auto& d : list_or_empty(p.recent_pages)) {
    if (docs.items == 10) break;
    // A document matched by title or id gets 2000 tokens of its excerpt instead of 400, and its
    // detail line carries the override mark.
    const bool matched = is_mentioned(mentions, {d.title, d.id});
    const std::string cut = truncate_to_token_budget(d.excerpt, matched ? 2000 : 400);
    docs.item(fmt::format(texts::kManualDocLine, d.title, cut),
              fmt::format(texts::kManualDocDetail, d.title, estimate_tokens(cut),
                          matched ? texts::kOverrideMark : ""));
  }
  docs.emit_to(out, texts::kManualDocsLabel);
  ListSection tasks(texts::kManualTasksHeader);
  for (const auto& t : list_or_empty(p.tasks)) {
    if (tasks.items == 15) break;
    tasks.item(fmt::format(texts::kOriginTaskLine, t.status, t.title, priority_of(t), due_of(t),
                           t.source_title),
               fmt::format(texts::kManualTaskDetail, t.status, t.title, t.source_title));
  }
  tasks.emit_to(out, texts::kManualTasksLabel);
  ListSection events(texts::kManualEventsHeader);
  for (const auto& e : list_or_empty(p.calendar_events)) {
    if (events.items == 12) break;
    events.item(fmt::format(texts::kManualEventLine, e.title, e.start_time, e.source_title),
                fmt::format(texts::kManualEventDetail, e.title, e.start_time, e.relevance_score));
  }
  events.emit_to(out, texts::kManualEventsLabel);
}

// `used` comes in holding the banner's count and grows with each Tier 1 section. Tier 1 is added
// whatever the budget; the budget only decides about Tier 2.
void whole_workspace(const db::Connection* conn, const ContextPayload& p,
                     const std::vector<std::string>& mentions, std::uint64_t budget,
                     std::uint64_t used, ContextSections& out) {
  if (p.active_page) {
    const auto& page = *p.active_page;
    const bool matched = is_mentioned(mentions, {page.title, page.id});
    const std::string cut = truncate_to_token_budget(page.content, matched ? 2500 : 1200);
    used += out.add(fmt::format(texts::kTier1Page, page.title, tag_suffix(conn, page.id), cut),
                    texts::kTier1PageLabel,
                    {fmt::format(texts::kPageTokensDetail, page.title, estimate_tokens(cut))}, 1);
  }
  ListSection tabs(texts::kTier1TabsHeader);
  for (const auto& tab : list_or_empty(p.open_tabs)) {
    if (tabs.items == 6) break;
    tabs.item(fmt::format(texts::kBoldExcerptLine, tab.title, truncate_to_token_budget(tab.excerpt, 80)),
              fmt::format(texts::kTier1TabDetail, tab.title));
  }
  used += tabs.emit_to(out, texts::kTier1TabsLabel);
  ListSection history(texts::kTier1HistoryHeader);
  const auto& messages = list_or_empty(p.conversation_history);
  // Starts at the eighth message from the end, so the newest are kept in their original order: 11
  // messages give indexes 3 to 10. Testing the size before subtracting keeps the unsigned index
  // from wrapping when there are fewer than eight.
  for (std::size_t i = messages.size() > 8 ? messages.size() - 8 : 0; i < messages.size(); ++i) {
    const std::string cut = truncate_to_token_budget(messages[i].text, 100);
    // The detail gets the length of the cut text in bytes, where the page sections give a token
    // estimate.
    history.item(fmt::format(texts::kTier1HistoryLine, messages[i].sender, cut),
                 fmt::format(texts::kTier1HistoryDetail, messages[i].sender, cut.size()));
  }
  used += history.emit_to(out, texts::kTier1HistoryLabel);

  // The comparison comes first because the subtraction is unsigned: a budget of 4000 with 4500
  // used must give 0, not a huge number that would open every Tier 2 section.
  const std::uint64_t remaining = budget > used ? budget - used : 0;
  // The three thresholds are compared with the same figure, as Tier 2 sections are not subtracted
  // from `remaining`. With 200 left, recent pages are skipped while tasks and events are still
  // added; with 100 or less, nothing from Tier 2 is.
  if (remaining > 250) {
    ListSection recent(texts::kTier2RecentHeader);
    for (const auto& d : list_or_empty(p.recent_pages)) {
      if (recent.items == 5) break;
      const std::string cut = truncate_to_token_budget(d.excerpt, 150);
      recent.item(fmt::format(texts::kBoldExcerptLine, d.title, cut),
                  fmt::format(texts::kTier2RecentDetail, d.title, estimate_tokens(cut)));
    }
    recent.emit_to(out, texts::kTier2RecentLabel);
  }
  if (remaining > 150) {
    ListSection tasks(texts::kTier2TasksHeader);
    for (const auto& t : list_or_empty(p.tasks)) {
      if (tasks.items == 20) break;
      tasks.item(fmt::format(texts::kTier2TaskLine, t.status, t.title, priority_of(t), due_of(t),
                             t.source_title),
                 fmt::format(texts::kTier2TaskDetail, t.status, t.title, priority_of(t)));
    }
    tasks.emit_to(out, texts::kTier2TasksLabel);
  }
  if (remaining > 100) {
    ListSection events(texts::kTier2EventsHeader);
    for (const auto& e : list_or_empty(p.calendar_events)) {
      if (events.items == 15) break;
      events.item(fmt::format(texts::kTier2EventLine, e.title, e.start_time, e.source_title,
                              e.relevance_score),
                  fmt::format(texts::kTier2EventDetail, e.title, e.start_time, e.relevance_score));
    }
    events.emit_to(out, texts::kTier2EventsLabel);
  }
}

// Takes the listed words out of the prompt and trims what is left. If that leaves at most one
// byte, the whole trimmed prompt is used instead, so the result is empty only for a blank prompt,
// and the caller then skips the search.
std::string search_query(std::string_view prompt) {
  std::string stripped(prompt);
  for (std::string_view word : texts::kSearchStrippedWords) stripped = replace_all(stripped, word, "");
  std::string query = trim_unicode(stripped);
  return query.size() > 1 ? query : trim_unicode(prompt);
}

void search_and_mentions(const db::Connection& conn, std::string_view prompt,
                         const std::vector<std::string>& mentions, ContextSections& out) {
  if (const std::string query = search_query(prompt); !query.empty()) {
    ListSection hits(texts::kFtsHeader);
    for (const auto& hit : db::search_pages_fts(conn, query, 3)) {
      hits.item(fmt::format(texts::kHitLine, hit.id, hit.snippet),
                fmt::format(texts::kFtsDetail, hit.id, estimate_tokens(hit.snippet)));
    }
    hits.emit_to(out, texts::kFtsLabel);
  }
  ListSection pages(texts::kMentionsHeader);
  // Mentions are looked up in the order given, and one that matches no page is passed over.
  // Nothing is compared with earlier sections, so a page already shown as the active page or a
  // document can appear here again, cut to 500 tokens.
  for (const auto& mention : mentions) {
    auto page = db::find_page_by_id_or_title(conn, mention);
    if (!page) continue;
    const std::string cut = truncate_to_token_budget(page->second, 500);
    pages.item(fmt::format(texts::kMentionLine, mention, page->first, cut),
               fmt::format(texts::kMentionDetail, mention, page->first, estimate_tokens(cut)));
  }
  pages.emit_to(out, texts::kMentionsLabel);
}

}  // namespace

// Owns the connection for the length of the call and lends it to the other overload as a pointer.
// A failed open leaves `conn` empty and so ends in the same null pointer as having no workspace.
void build_scoped_prompt(const std::optional<std::string>& workspace, std::string_view prompt,
                         const ContextPayload& payload, std::uint64_t context_window,
                         ContextSections& sections) {
  std::optional<db::Connection> conn;
  if (workspace) {
    // The connection is moved out because `opened` ends with this statement, while the call below
    // still needs the connection.
    if (auto opened = db::open_workspace_db(*workspace)) conn = std::move(*opened);
  }
  build_scoped_prompt(conn ? &*conn : nullptr, prompt, payload, context_window, sections);
}

void build_scoped_prompt(const db::Connection* conn, std::string_view prompt,
                         const ContextPayload& payload, std::uint64_t context_window,
                         ContextSections& sections) {
  const std::uint64_t budget = context_budget(context_window);
  const std::vector<std::string> mentions = list_or_empty(payload.inline_mention_overrides);
  // Only the two exact strings select their scopes; any other mode, an empty one included, is
  // handled as the workspace scope.
  const Scope scope = payload.scope_mode == "follow_me" ? Scope::follow_me
                      : payload.scope_mode == "manual"  ? Scope::manual
                                                        : Scope::workspace;
  const std::string banner = scope == Scope::follow_me
                                 ? fmt::format(texts::kFollowMeBanner, payload.scope_label)
                             : scope == Scope::manual
                                 ? fmt::format(texts::kManualBanner, payload.scope_label)
                                 : std::string(texts::kWorkspaceBanner);
  // The banner goes in first, and the count returned for it is the starting point of the workspace
  // scope's budget sum. The other scopes do not use it.
  const std::uint64_t used = sections.add(
      banner, texts::kBannerLabel,
      {fmt::format(texts::kBannerDetail, payload.scope_mode, payload.scope_label)}, 1);

  switch (scope) {
    case Scope::follow_me: follow_me(conn, payload, mentions.size(), sections); break;
    case Scope::manual: manual(payload, mentions, sections); break;
    case Scope::workspace: whole_workspace(conn, payload, mentions, budget, used, sections); break;
  }
  // Runs after the sections of whichever scope was chosen, and what it adds is not counted against
  // the budget.
  if (conn) search_and_mentions(*conn, prompt, mentions, sections);
}

}  // namespace kestry::ai
