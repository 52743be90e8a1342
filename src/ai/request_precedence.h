// Where a request says the same thing twice (the request's own fields and the context payload
// Oskel's front end assembles), which one counts. The generation run, the gatherer's scope
// request and the builders all read the request through these, so they cannot disagree.
//
// A choice counts as given when its field is present, even empty: an empty
// `contextPayload.openTabIds` wins over a full `openTabIds`.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/request_records.h"

namespace kestry::ai {

// Oskel's view of the request, each value from its first given source.
struct ResolvedRequest {
  std::string scope_mode;                          // context payload, request, "everything"
  std::optional<std::string> active_page_id;       // payload id, payload page, request, title
  std::vector<std::string> open_tab_ids;           // payload ids, payload tabs, request
  std::vector<std::string> manual_scope_page_ids;  // payload, request, [scopeNodeId]
  std::vector<std::string> mentioned_pages;        // payload overrides, request
  std::optional<std::uint64_t> cursor_block_index; // payload, request
};

ResolvedRequest resolve_oskel_request(const AiPayload& payload);

// Toval reads only the request's own fields: scope mode "follow_me" by default, active page id
// falling back to the title.
std::string toval_scope_mode(const AiPayload& payload);
std::optional<std::string> toval_active_page_id(const AiPayload& payload);

}  // namespace kestry::ai
