/*
 * Writes a tool call as fenced JSON by appending to one string. tool_block lays out the fixed
 * frame and the parameters in the order given, and write_value adds each value according to the
 * variant type it holds. Keys and texts pass through json_string_literal, which leaves the
 * escaping to the JSON library.
 */
#include "ai/tool_block.h"

#include "common/json.h"

namespace kestry::ai {
namespace {

// `indent` is that of the line the value starts on and matters only for lists: with four spaces,
// objects sit at six, their members at eight and the closing bracket back at four.
void write_value(std::string& out, const ToolValue& value, const std::string& indent) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    out += json_string_literal(*text);
  } else if (std::holds_alternative<std::nullptr_t>(value)) {
    out += "null";
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    out += *flag ? "true" : "false";
  } else {
    const auto& operations = std::get<std::vector<ToolOperation>>(value);
    const std::string item = indent + "  ";
    const std::string member = item + "  ";
    out += "[\n";
    // An empty list skips the loop and still closes properly, with the brackets on two lines.
    for (std::size_t i = 0; i < operations.size(); ++i) {
      out += item + "{\n";
      const auto& fields = operations[i];
      for (std::size_t j = 0; j < fields.size(); ++j) {
        out += member + json_string_literal(fields[j].first) + ": " +
               json_string_literal(fields[j].second);
        // The comma goes only between members, because JSON allows none after the last; objects
        // and parameters follow the same rule.
        out += j + 1 < fields.size() ? ",\n" : "\n";
      }
      out += item + "}";
      out += i + 1 < operations.size() ? ",\n" : "\n";
    }
    out += indent + "]";
  }
}

}  // namespace

std::string json_string_literal(const std::string& text) { return dump_json(Json(text)); }

std::string tool_block(const std::string& tool, const ToolParameters& parameters) {
  std::string out =
      "```json\n{\n  \"tool\": " + json_string_literal(tool) + ",\n  \"parameters\": {\n";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    out += "    " + json_string_literal(parameters[i].first) + ": ";
    write_value(out, parameters[i].second, "    ");
    out += i + 1 < parameters.size() ? ",\n" : "\n";
  }
  out += "  }\n}\n```";
  return out;
}

}  // namespace kestry::ai
