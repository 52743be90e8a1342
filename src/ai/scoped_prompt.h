// Oskel's scoped prompt from the front end's context payload: a banner for the scope (Follow
// Me, Manual or Workspace), then that scope's sections (active page, tabs, conversation,
// documents, tasks, events), each item cut to its token budget, then full-text hits and the
// pages the message @-mentions. The Workspace scope's Tier 2 sections are gated by what the
// context budget leaves after the banner and Tier 1.
//
// Thread-safety: stateless; runs on the caller's connection, or opens one for the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/context_sections.h"
#include "ai/request_records.h"
#include "db/connection.h"

namespace kestry::ai {

// `workspace` absent: no tags, search or mentions, the payload's sections only. `prompt` is the
// trimmed request text. Appends to `sections`; never fails.
void build_scoped_prompt(const std::optional<std::string>& workspace, std::string_view prompt,
                         const ContextPayload& payload, std::uint64_t context_window,
                         ContextSections& sections);
// The same on the caller's connection, absent without a workspace or when its database could
// not be opened: the tags, the search and the mentions are then left out.
void build_scoped_prompt(const db::Connection* conn, std::string_view prompt,
                         const ContextPayload& payload, std::uint64_t context_window,
                         ContextSections& sections);

}  // namespace kestry::ai
