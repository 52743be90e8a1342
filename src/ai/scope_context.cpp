/*
 * Turns the workspace database into a ranked text picture for one request. build_scope_context
 * first fills a Frame with normalised page ids, the scope's page set and the tag and link maps.
 * The task and event rankers and the snippet picker then read that Frame, so it must be complete
 * before they run. Their results gather in a ScopeContext, which render turns into text as the
 * last step. No state is kept between calls.
 */
#include "ai/scope_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "ai/assistant_text.h"
#include "ai/context_datetime.h"
#include "ai/context_items.h"
#include "ai/context_parsing.h"
#include "ai/context_texts.h"
#include "ai/urgency.h"
#include "common/unicode.h"
#include "db/assistant_rows.h"
#include "db/workspace_db.h"

namespace kestry::ai {
namespace {

using ItemMap = std::unordered_map<std::string, std::vector<std::string>>;
using PageSet = std::set<std::string>;

constexpr std::size_t kTabLimit = 6;
constexpr std::size_t kTabSnippetBytes = 240;
// The task and event limits apply only when the text is rendered; the ranked lists in ScopeContext
// stay whole for callers.
constexpr std::size_t kTaskLines = 25;
constexpr std::size_t kEventLines = 20;
constexpr std::size_t kSearchTerms = 8;
// Counted in UTF-8 bytes, not letters: "my" is too short, while a two-letter Cyrillic word has
// four bytes and passes.
constexpr std::size_t kSearchTermBytes = 3;
constexpr std::size_t kRecentFillBelow = 5;
constexpr std::size_t kSnippetLimit = 8;
constexpr std::size_t kSnippetBytes = 2000;
// Seven days back (7 * 86400 seconds) and, below, thirty days ahead (30 * 86400).
constexpr auto kEventsBefore = std::chrono::seconds(604800);
constexpr auto kEventsAfter = std::chrono::seconds(2592000);

// An empty list gives an empty string, which snippet_candidates takes to mean that there is
// nothing to search for.
std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

bool contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Maps an item id to its tag names. Page ids are normalised because the active page is looked up
// by its normalised id; task and event ids stay as stored, since the rankers look them up by row
// id.
ItemMap load_item_tag_names(const db::Connection& conn, const std::string& item_type) {
  ItemMap map;
  for (auto& row : db::list_item_tag_name_rows(conn, item_type)) {
    std::string id = item_type == "page" ? normalize_page_id(row.item_id) : row.item_id;
    map[std::move(id)].push_back(std::move(row.value));
  }
  return map;
}

// Maps an item id to the normalised pages it links to, without blanks or repeats. Row order is
// kept because page_of may show the first link as the item's page.
ItemMap load_item_page_links(const db::Connection& conn, const std::string& item_type) {
  ItemMap map;
  for (auto& row : db::list_item_page_link_rows(conn, item_type)) {
    std::string page = normalize_page_id(row.value);
    if (page.empty()) continue;
    auto& links = map[row.item_id];
    if (!contains(links, page)) links.push_back(std::move(page));
  }
  return map;
}

// No value means no restriction, while an empty set keeps no task or event at all. Follow mode
// without an active page, tabs or mentions gives that empty set. A mode that is not recognised
// counts as everything.
std::optional<PageSet> resolve_scope_page_set(const db::Connection& conn,
                                              const ScopeRequest& request) {
  // Case and surrounding space are ignored, so " Manual " selects manual. The string made by
  // value_or lives until the end of this statement, so the trimmed view into it is still valid
  // while it is lowered.
  const std::string mode = ascii_lower(trim_unicode_view(request.scope_mode.value_or("everything")));
  auto add = [](PageSet& set, const std::string& text) {
    std::string id = normalize_page_id(text);
    if (!id.empty()) set.insert(std::move(id));
  };
  if (mode == "follow_me" || mode == "follow" || mode == "active") {
    PageSet set;
    if (request.active_page_id) add(set, *request.active_page_id);
    for (const auto& id : request.open_tab_ids) add(set, id);
    for (const auto& id : request.mentioned_page_ids) add(set, id);
    return set;
  }
  if (mode == "manual") {
    PageSet set;
    // Mentioned pages are expanded like the manually chosen ones, whereas follow mode adds only
    // the mentioned page itself.
    for (const auto* ids : {&request.manual_scope_page_ids, &request.mentioned_page_ids}) {
      for (const auto& id : *ids) {
        const std::string n = normalize_page_id(id);
        if (n.empty()) continue;
        // The page goes in before the query, so it is in scope even when the query finds nothing.
        set.insert(n);
        for (const auto& found : db::list_manual_scope_page_ids(conn, n)) add(set, found);
      }
    }
    return set;
  }
  return std::nullopt;
}

// The item's page links with its own page, and whether the scope keeps it.
struct Placement {
  std::vector<std::string> links;
  std::optional<std::string> own_page;
  bool in_scope = true;
};

// Joins an item's stored links with its own page and tests them against the scope. One page in the
// scope is enough. An item without pages passes when there is no scope, but fails any scope, even
// a large one.
Placement place(const ItemMap& link_map, const std::string& id,
                const std::optional<std::string>& page_id, const std::optional<PageSet>& scope) {
  Placement p;
  if (auto it = link_map.find(id); it != link_map.end()) p.links = it->second;
  if (page_id) {
    std::string own = normalize_page_id(*page_id);
    if (!own.empty()) {
      if (!contains(p.links, own)) p.links.push_back(own);
      p.own_page = std::move(own);
    }
  }
  if (scope) {
    p.in_scope = std::any_of(p.links.begin(), p.links.end(),
                             [&](const std::string& l) { return scope->contains(l); });
  }
  return p;
}

// The item's own page wins over its links, then the first link is used; without either the line
// names no page.
std::optional<std::string> page_of(const Placement& p) {
  if (p.own_page) return p.own_page;
  if (!p.links.empty()) return p.links.front();
  return std::nullopt;
}

std::vector<std::string> entry_of(const ItemMap& map, const std::string& id) {
  auto it = map.find(id);
  return it == map.end() ? std::vector<std::string>{} : it->second;
}

// Highest key first, then title in ascending order, then the original row order, because the sort
// is stable. Keys 12, 30, 12 with titles B, C, A come out as C, A, B.
template <class Entry, class Key>
void rank(std::vector<Entry>& entries, Key key) {
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (key(a) > key(b)) return true;
    if (key(a) < key(b)) return false;
    return a.title < b.title;
  });
}

struct Maps {
  ItemMap page_tags, task_tags, event_tags, task_links, event_links;
};

// What one build shares between its steps. request and now are references, so a Frame must not
// outlive the call that made it.
struct Frame {
  const ScopeRequest& request;
  const Now& now;
  date::year_month_day today;
  std::optional<std::string> active_page_id;
  std::vector<std::string> open_tab_ids;
  std::optional<PageSet> scope;
  Maps maps;
  std::vector<std::string> active_page_tags;
};

// Scores each open task within the scope and prepares its text line. All tasks that pass are
// returned, most urgent first.
std::vector<RankedTaskEntry> rank_tasks(const db::Connection& conn, const Frame& f) {
  std::vector<RankedTaskEntry> tasks;
  for (auto& row : db::list_open_task_rows(conn)) {
    if (is_done_status(row.status)) continue;
    Placement p = place(f.maps.task_links, row.id, row.page_id, f.scope);
    if (!p.in_scope) continue;
    RankedTaskEntry e;
    // The deadline wins over the due date, but a blank deadline counts as missing and lets the due
    // date through.
    if (row.deadline && !is_blank(*row.deadline)) {
      e.due = row.deadline;
    } else if (row.due_date && !is_blank(*row.due_date)) {
      e.due = row.due_date;
    }
    std::optional<Instant> moment;
    // A task has a single due text, so it is passed twice, where an event passes its date and its
    // start time. Text that gives no moment still appears in the line.
    if (e.due) moment = parse_context_datetime(*e.due, *e.due, f.today, {23, 59, 0}, f.now.zone);
    e.tags = entry_of(f.maps.task_tags, row.id);
    const UrgencyScore u = score_urgency(moment, f.now, row.priority, p.links, e.tags,
                                         f.active_page_id, f.open_tab_ids, f.active_page_tags);
    // Scoring above uses the stored priority, while the entry gets a placeholder for a missing or
    // blank one. The line leaves out the placeholder and a stored "none" in any letter case.
    e.priority = row.priority && !is_blank(*row.priority) ? *row.priority
                                                          : std::string(texts::kNoPriority);
    const std::string priority_piece =
        equals_ignoring_ascii_case(e.priority, "none") ? ""
                                                       : fmt::format(texts::kPriorityPiece, e.priority);
    const std::string label_piece = u.due_label ? fmt::format(texts::kLabelPiece, *u.due_label) : "";
    const std::string due_piece = e.due ? fmt::format(texts::kDuePiece, *e.due) : "";
    e.page = page_of(p);
    const std::string page_piece = e.page ? fmt::format(texts::kPagePiece, *e.page) : "";
    const std::string tags_piece =
        e.tags.empty() ? "" : fmt::format(texts::kTagsPiece, joined(e.tags, ", "));
    e.line = fmt::format(texts::kTaskLine, row.status, row.title, label_piece, priority_piece,
                         due_piece, page_piece, tags_piece);
    e.due_label = u.due_label;
    e.urgency = u.total;
    // The row's strings are moved only now, because the line above still reads the status and
    // title.
    e.id = std::move(row.id);
    e.title = std::move(row.title);
    e.status = std::move(row.status);
    tasks.push_back(std::move(e));
  }
  rank(tasks, [](const RankedTaskEntry& e) { return e.urgency; });
  return tasks;
}

// Zero-padded, so the fifth of March ends in "-03-05". rank_events searches start times for this
// text, so the padding matters.
std::string local_date_text(Instant at, const date::time_zone* zone) {
  const auto ymd = local_date(at, zone);
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

// Like rank_tasks, but with a time window and a separate score for events that are over. Events
// carry no priority, so none is passed to the scoring.
std::vector<RankedEventEntry> rank_events(const db::Connection& conn, const Frame& f) {
  std::vector<RankedEventEntry> events;
  const Instant lower = f.now.instant - kEventsBefore;
  const Instant upper = f.now.instant + kEventsAfter;
  for (auto& row : db::list_event_rows(conn)) {
    Placement p = place(f.maps.event_links, row.id, row.page_id, f.scope);
    if (!p.in_scope) continue;
    const auto moment = parse_context_datetime(
        row.date ? std::optional<std::string_view>(*row.date) : std::nullopt, row.start_time,
        f.today, {9, 0, 0}, f.now.zone);
    // Both edges of the window are included, and an event whose moment cannot be worked out is
    // kept.
    if (moment && (*moment < lower || *moment > upper)) continue;
    RankedEventEntry e;
    e.tags = entry_of(f.maps.event_tags, row.id);
    const UrgencyScore u = score_urgency(moment, f.now, std::nullopt, p.links, e.tags,
                                         f.active_page_id, f.open_tab_ids, f.active_page_tags);
    // From more than two hours past, the score fades by 2 for each full day. At -180 minutes days
    // is 0, giving 20 and a label of 3 hours; at -3000 days is 2, giving 16. The context points
    // are added after the floor of 1, so related pages still lift a past event. At exactly -120
    // the normal score applies.
    if (u.minutes_until_due && *u.minutes_until_due < -120) {
      const std::int64_t a = -*u.minutes_until_due;
      const std::int64_t days = a / 1440;
      e.score = std::max(20.0 - 2.0 * static_cast<double>(days), 1.0) + u.context_points;
      // 1439 minutes still reads as 23 hours; 1440 becomes 1 day.
      e.label = a <= 1439 ? fmt::format(texts::kPastHours, a / 60)
                          : fmt::format(texts::kPastDays, days);
    } else {
      e.score = u.total;
      e.label = u.due_label;
    }
    // The stored date is preferred, then the local date of the moment, then nothing.
    std::string date_text = row.date ? *row.date : moment ? local_date_text(*moment, f.now.zone) : "";
    std::string when;
    if (row.is_all_day) {
      // A start time that already contains the date is shown without a second copy of it.
      when = fmt::format(texts::kEventAllDay, date_text);
    } else if (date_text.empty() || row.start_time.find(date_text) != std::string::npos) {
      when = fmt::format(texts::kEventSpan, row.start_time, row.end_time);
    } else {
      when = fmt::format(texts::kEventDatedSpan, date_text, row.start_time, row.end_time);
    }
    e.page = page_of(p);
    e.line = fmt::format(texts::kEventLine, row.title, when,
                         e.label ? fmt::format(texts::kLabelPiece, *e.label) : "",
                         e.page ? fmt::format(texts::kPagePiece, *e.page) : "");
    e.id = std::move(row.id);
    e.title = std::move(row.title);
    e.date = std::move(row.date);
    e.start_time = std::move(row.start_time);
    e.end_time = std::move(row.end_time);
    e.all_day = row.is_all_day;
    events.push_back(std::move(e));
  }
  rank(events, [](const RankedEventEntry& e) { return e.score; });
  return events;
}

// Joins the first eight words that are long enough with OR, so a page needs to match only one.
// "Fix my login page" gives terms for fix, login and page. The result is empty when no word
// qualifies.
std::string search_expression(std::string_view request_text) {
  std::vector<std::string> terms;
  for (const auto& word : alphanumeric_words(request_text)) {
    if (word.size() < kSearchTermBytes) continue;
    terms.push_back(fmt::format(texts::kSearchTerm, to_lower_full(word)));
    if (terms.size() == kSearchTerms) break;
  }
  return joined(terms, " OR ");
}

// The order sets the priority, since the caller reads only the first eight: mentioned pages,
// active page, open tabs, search hits, recent pages. The first three are taken even outside the
// scope, because the request names them; search hits and recent pages must lie within it.
std::vector<std::string> snippet_candidates(const db::Connection& conn, const Frame& f,
                                            std::string_view request_text) {
  std::vector<std::string> candidates;
  auto add = [&](const std::string& text) {
    std::string id = normalize_page_id(text);
    if (!id.empty() && !contains(candidates, id)) candidates.push_back(std::move(id));
  };
  auto add_scoped = [&](const std::string& text) {
    std::string id = normalize_page_id(text);
    if (f.scope && !f.scope->contains(id)) return;
    add(id);
  };
  for (const auto& id : f.request.mentioned_page_ids) add(id);
  if (f.active_page_id) add(*f.active_page_id);
  for (const auto& id : f.open_tab_ids) add(id);
  if (const std::string expression = search_expression(request_text); !expression.empty()) {
    for (const auto& hit : db::list_fts_page_ids(conn, expression)) add_scoped(hit);
  }
  // Four candidates are topped up with recent pages to at most eight; five get none. Search hits
  // may already have made the list longer than eight, which the caller cuts.
  if (candidates.size() < kRecentFillBelow) {
    for (const auto& recent : db::list_recent_page_ids(conn)) {
      if (candidates.size() >= kSnippetLimit) break;
      add_scoped(recent);
    }
  }
  return candidates;
}

std::string scope_label_of(const ScopeRequest& request) {
  // A given label wins even when empty, since only its presence is tested.
  if (request.scope_label) return *request.scope_label;
  if (request.scope_mode == "follow_me") return std::string(texts::kFollowMeLabel);
  if (request.scope_mode == "manual") return std::string(texts::kManualLabel);
  return std::string(texts::kAllWorkspaceLabel);
}

// Works from the ScopeContext alone. The time line stands in front of the opening marker, and
// workspace content must stay between the two markers. Sections with no entries are left out,
// headers included.
std::string render(const ScopeContext& c) {
  std::string out = c.time_line;
  out += "\n";
  out += texts::kWorkspaceOpen;
  out += "\n";
  out += fmt::format(texts::kActiveScope, c.scope_label);
  if (c.active_page_id) {
    out += fmt::format(texts::kActiveEditorPage, *c.active_page_id,
                       c.active_page_title ? fmt::format(texts::kTitlePiece, *c.active_page_title)
                                           : "");
  }
  if (!c.tab_lines.empty()) {
    out += texts::kOpenTabsHeader;
    for (const auto& line : c.tab_lines) out += line + "\n";
  }
  if (!c.tasks.empty()) {
    out += texts::kTasksHeader;
    for (std::size_t i = 0; i < c.tasks.size() && i < kTaskLines; ++i) out += c.tasks[i].line + "\n";
  }
  if (!c.events.empty()) {
    out += texts::kEventsHeader;
    for (std::size_t i = 0; i < c.events.size() && i < kEventLines; ++i) {
      out += c.events[i].line + "\n";
    }
  }
  if (c.tag_list) out += fmt::format(texts::kTagsSection, *c.tag_list);
  if (!c.snippets.empty()) {
    out += texts::kSnippetsHeader;
    for (const auto& s : c.snippets) out += fmt::format(texts::kSnippetBlock, s.label, s.text);
  }
  out += texts::kWorkspaceClose;
  return out;
}

}  // namespace

// The label is always set here, so the fallback in scope_label_of is not used for these requests.
ScopeRequest scope_request_for(const ResolvedRequest& request, std::string scope_label) {
  ScopeRequest s;
  s.cursor_block_index = request.cursor_block_index;
  s.open_tab_ids = request.open_tab_ids;
  s.manual_scope_page_ids = request.manual_scope_page_ids;
  s.mentioned_page_ids = request.mentioned_pages;
  s.scope_mode = request.scope_mode;
  s.scope_label = std::move(scope_label);
  s.active_page_id = request.active_page_id;
  return s;
}

// Opening the database is the only step that can fail. The connection closes on return, and the
// result holds its own strings.
Result<ScopeContext> gather_scope_context(const std::string& workspace,
                                          const ScopeRequest& request,
                                          std::string_view request_text, const Now& now) {
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  return build_scope_context(*conn, request, request_text, now);
}

ScopeContext build_scope_context(const db::Connection& conn, const ScopeRequest& request,
                                 std::string_view request_text, const Now& now) {
  ScopeContext c;
  c.time_line = current_time_line(now);
  // The reference members must be bound at creation; the empty members are filled below, before
  // anything ranks.
  Frame f{request, now, local_date(now.instant, now.zone), {}, {}, {}, {}, {}};
  if (request.active_page_id) {
    std::string id = normalize_page_id(*request.active_page_id);
    // An id that normalises to nothing counts as no active page.
    if (!id.empty()) f.active_page_id = std::move(id);
  }
  f.open_tab_ids = normalize_page_ids(request.open_tab_ids);
  f.scope = resolve_scope_page_set(conn, request);
  f.maps.page_tags = load_item_tag_names(conn, "page");
  f.maps.task_tags = load_item_tag_names(conn, "task");
  f.maps.event_tags = load_item_tag_names(conn, "event");
  f.maps.task_links = load_item_page_links(conn, "task");
  f.maps.event_links = load_item_page_links(conn, "event");
  // Needs the page tags loaded above, and must come before ranking, which scores items against
  // these tags.
  if (f.active_page_id) f.active_page_tags = entry_of(f.maps.page_tags, *f.active_page_id);
  c.active_page_id = f.active_page_id;
  c.active_page_tags = f.active_page_tags;
  if (f.active_page_id) c.active_page_title = db::query_page_title_either_id(conn, *f.active_page_id);

  // The limit counts tabs looked at, not lines written, so a tab whose page is not found uses up
  // one of the six places.
  for (std::size_t i = 0; i < f.open_tab_ids.size() && i < kTabLimit; ++i) {
    const std::string& tab = f.open_tab_ids[i];
    auto page = db::query_page_title_content_either_id(conn, tab);
    if (!page) continue;
    const std::string snippet = html_to_snippet(page->second, kTabSnippetBytes);
    const std::string_view marker = f.active_page_id == tab ? texts::kActiveTabMarker : "";
    c.tab_lines.push_back(snippet.empty()
                              ? fmt::format(texts::kTabLineBare, page->first, marker, tab)
                              : fmt::format(texts::kTabLine, page->first, marker, tab, snippet));
  }

  c.tasks = rank_tasks(conn, f);
  c.events = rank_events(conn, f);

  const auto candidates = snippet_candidates(conn, f, request_text);
  // As with the tabs, a page that is missing or has no text uses up its place and is not replaced
  // by a later candidate.
  for (std::size_t i = 0; i < candidates.size() && i < kSnippetLimit; ++i) {
    const std::string& id = candidates[i];
    auto page = db::query_page_title_content_either_id(conn, id);
    if (!page) continue;
    std::string text = html_to_snippet(page->second, kSnippetBytes);
    if (text.empty()) continue;
    const std::string& title = page->first;
    // The id stands alone when the title is blank or would only repeat it.
    std::string label =
        !is_blank(title) && title != id ? fmt::format(texts::kSnippetLabel, title, id) : id;
    c.snippets.push_back({std::move(label), std::move(text)});
  }

  std::vector<std::string> tags;
  for (const auto& [name, parent] : db::list_tag_list_rows(conn)) {
    tags.push_back(parent ? fmt::format(texts::kChildTag, name, *parent)
                          : fmt::format(texts::kTag, name));
  }
  // Left absent when there are no tags, so that render drops the whole section.
  if (!tags.empty()) c.tag_list = joined(tags, ", ");

  c.scope_label = scope_label_of(request);
  // Must stay last, because render reads the label and all the lists set above.
  c.text = render(c);
  return c;
}

}  // namespace kestry::ai
