// The workspace context gatherer: a ranked, plain-text picture of the workspace for the scope
// the user chose (the pages that follow the editor, a manual selection of subtrees, or all),
// enclosed in the untrusted-data markers Oskel's system prompt names.
//
// Tasks and events are ranked by `score_urgency`; the rendered block lists the first 25 tasks
// and 20 events, up to 6 open tabs and 8 page snippets, and at most 30 tags. Callers reuse the
// pieces (tab lines, ranked entries, counts) as well as the text.
//
// Thread-safety: stateless; each call opens, uses and drops its own connection. Read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/local_time.h"
#include "ai/request_precedence.h"
#include "common/result.h"
#include "db/connection.h"

namespace kestry::ai {

struct ScopeRequest {
  std::optional<std::uint64_t> cursor_block_index;  // carried for the caller
  std::vector<std::string> open_tab_ids;
  std::vector<std::string> manual_scope_page_ids;
  std::vector<std::string> mentioned_page_ids;
  std::optional<std::string> scope_mode;   // absent: everything
  std::optional<std::string> scope_label;  // absent: from the scope mode
  std::optional<std::string> active_page_id;
};

// Oskel's scope request from the resolved request and the label it shows.
ScopeRequest scope_request_for(const ResolvedRequest& request, std::string scope_label);

struct RankedTaskEntry {
  std::string id;
  std::string title;
  std::string status;
  std::string priority;  // "None" when none is stored
  std::optional<std::string> due;
  std::string line;
  std::vector<std::string> tags;
  std::optional<std::string> due_label;
  std::optional<std::string> page;
  double urgency = 0;
};

struct RankedEventEntry {
  std::string id;
  std::string title;
  std::optional<std::string> date;
  std::string start_time;
  std::string end_time;
  bool all_day = false;
  std::vector<std::string> tags;
  std::string line;
  std::optional<std::string> label;
  std::optional<std::string> page;
  double score = 0;
};

struct PageSnippet {
  std::string label;
  std::string text;
};

struct ScopeContext {
  std::string time_line;
  std::string scope_label;
  std::optional<std::string> active_page_id;
  std::optional<std::string> active_page_title;
  std::vector<std::string> active_page_tags;
  std::vector<std::string> tab_lines;
  std::vector<RankedTaskEntry> tasks;
  std::vector<RankedEventEntry> events;
  std::vector<PageSnippet> snippets;
  std::optional<std::string> tag_list;
  std::string text;
};

// Opens the workspace database (its error text when that fails) and builds the context.
Result<ScopeContext> gather_scope_context(const std::string& workspace,
                                          const ScopeRequest& request,
                                          std::string_view request_text, const Now& now);

// Never fails: a statement that cannot run only leaves out what it would have added.
ScopeContext build_scope_context(const db::Connection& conn, const ScopeRequest& request,
                                 std::string_view request_text, const Now& now);

}  // namespace kestry::ai
