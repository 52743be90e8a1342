/*
 * Maps loosely typed names to the two persona ids, and ids to display names.
 */
#include "ai/persona.h"

#include "common/unicode.h"

namespace kestry::ai {

std::optional<std::string> parse_persona(std::string_view text) {
  const std::string id = to_lower_full(trim_unicode_view(text));
  if (id == "oskel" || id == "gemma4" || id == "gemma-4-12b") return "oskel";
  if (id == "toval" || id == "gemma3" || id == "gemma-3-4b") return "toval";
  return std::nullopt;
}

// Anything but the exact id "oskel" yields "Toval", so pass a result of parse_persona rather than
// raw text.
std::string persona_display_name(std::string_view persona) {
  return persona == "oskel" ? "Oskel" : "Toval";
}

}  // namespace kestry::ai
