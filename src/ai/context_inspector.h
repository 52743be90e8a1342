// Oskel's context report for one request: the workspace block from the gatherer, then either
// the scoped prompt (a request with a context payload) or sections made from the request's own
// fields and the database; all joined, cut to the context budget and wrapped with the system
// prompt into the chat-template prompt, with an account of every section and the byte and
// token totals for the console.
//
// Thread-safety: stateless; one connection of its own serves every database section.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/context_sections.h"
#include "ai/local_time.h"
#include "ai/request_records.h"

namespace kestry::ai {

struct ContextInspectorReport {
  std::string prompt_text;
  std::string scope_label;
  std::string title;
  std::vector<ContextSectionReport> section_reports;  // the system prompt's last
  std::optional<std::string> scope_node_id;
  std::uint64_t raw_context_bytes = 0;
  std::uint64_t raw_context_tokens = 0;
  std::uint64_t context_bytes = 0;
  std::uint64_t context_tokens = 0;
  std::uint64_t prompt_bytes = 0;
  std::uint64_t prompt_tokens = 0;
  std::uint64_t context_token_limit = 0;
  std::uint64_t context_window = 0;
};

// `workspace` absent: no database section at all; blank: no gatherer. Never fails.
ContextInspectorReport build_context_inspector_report(const std::optional<std::string>& workspace,
                                                      const AiPayload& request,
                                                      std::uint64_t context_window,
                                                      const Now& now);

}  // namespace kestry::ai
