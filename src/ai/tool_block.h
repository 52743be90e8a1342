// Oskel's tool blocks: a fenced JSON object naming a workspace action and its parameters, laid
// out by hand (two spaces for the object's members, four for the parameters, two more per level
// of nesting) so the front end and the console always see the same bytes. Every string goes
// through the JSON string escaper, so a title holding a quote, a backslash or a line break
// cannot break the block or add parameters; ordinary text comes out unchanged.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestry::ai {

// One object of an operations list: string members in order.
using ToolOperation = std::vector<std::pair<std::string, std::string>>;
// A string, null, a boolean or a list of operations.
using ToolValue = std::variant<std::string, std::nullptr_t, bool, std::vector<ToolOperation>>;
using ToolParameters = std::vector<std::pair<std::string, ToolValue>>;

// The text as a JSON string, quotes included (RFC 8259; non-ASCII characters kept as they are,
// bytes that are not UTF-8 replaced by U+FFFD).
std::string json_string_literal(const std::string& text);

// "```json\n{...}\n```", with no line break after the closing fence.
std::string tool_block(const std::string& tool, const ToolParameters& parameters);

}  // namespace kestry::ai
