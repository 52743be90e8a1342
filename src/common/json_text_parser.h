// The one JSON text parser behind `parse_json` and `parse_strict`.
//
// nlohmann's own parse keeps the first value of a key repeated in an object and silently
// drops the others, so neither a plain reading (last value wins) nor a strict one (the
// repetition must stay visible to be refused) can use it. This parser builds the value from
// the parser's events and decides itself what a repeated key does.
//
// Common to both modes: white space around the value is allowed, anything else after it is
// refused; a byte-order mark and text that is not valid UTF-8 are refused (as is a number too
// large for a double); "-0" is the floating-point value -0.0 (as the integer 0 cannot carry
// its sign); containers nest at most `kMaxJsonDepth` - 1 deep, so that later recursive walks
// (writing, record reading) are bounded.
//
// Thread-safety: a pure function.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace kestry {

// The nesting level at which parsing stops with "recursion limit exceeded".
inline constexpr std::size_t kMaxJsonDepth = 128;

enum class RepeatedKeys {
  keep_last,  // the key keeps its first position and its last value
  keep_all,   // every occurrence stays in the object, in document order
};

Result<Json> parse_json_text(std::string_view text, RepeatedKeys repeated);

}  // namespace kestry
