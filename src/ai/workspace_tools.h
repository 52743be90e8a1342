// The assistant's four read-only workspace tools: `read_page`, `query_tasks` (the same as
// `query_deadlines`) and `search_workspace`. Parameters are read leniently: a value of the
// wrong type gives the default, alternative keys are decided by the first one present.
// Results are JSON objects whose keys are in ascending byte order.
//
// Failures are only "No active workspace path configured", "Missing page_id parameter" and
// "Unsupported workspace tool: <name as passed>"; a database that cannot be read gives empty
// lists or a page that is not found.
//
// Thread-safety: callable from any thread; every database call opens its own connection.
#pragma once

#include <optional>
#include <string>

#include "ai/context_items.h"
#include "ai/local_time.h"
#include "common/json.h"
#include "common/result.h"

namespace kestry::ai {

// `workspace` absent: the configured one.
Result<ToolJson> run_workspace_tool(const std::optional<std::string>& workspace,
                                    const std::string& tool, const ToolJson& parameters,
                                    Instant now);

// The tool's answer as the program's JSON (keys kept in byte order; invalid UTF-8 replaced).
Json to_program_json(const ToolJson& value);

}  // namespace kestry::ai
