// The assistant's two personas: Oskel ("oskel", the larger) and Toval ("toval", the smaller),
// and the texts that name them.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::ai {

inline constexpr const char* kPersonas[] = {"oskel", "toval"};

// Trimmed and lower-cased: "oskel", "gemma4", "gemma-4-12b" give "oskel"; "toval", "gemma3",
// "gemma-3-4b" give "toval"; anything else nothing.
std::optional<std::string> parse_persona(std::string_view text);

// "Oskel" or "Toval" for a persona id.
std::string persona_display_name(std::string_view persona);

}  // namespace kestry::ai
