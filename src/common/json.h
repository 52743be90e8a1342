// The JSON value type of the whole program and the two ways of reading JSON text.
//
// `Json` keeps object keys in insertion order, so records are written in their field order.
// Objects that must be written in ascending key order are sorted by their builder.
// Reading a record strictly (a key given twice refused) goes through `json_record.h`.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kestry {

using Json = nlohmann::ordered_json;

// Parses one JSON value (white space around it allowed, nothing else). A key repeated in an
// object keeps its last value, as a plain JSON value does. Text that is not valid UTF-8 is
// refused.
Result<Json> parse_json(std::string_view text);

// Writes a value; never throws: text that is not valid UTF-8 is written with U+FFFD in place
// of the bad bytes. `indent` < 0 gives the compact form.
std::string dump_json(const Json& value, int indent = -1);

// The value, or null when it is absent.
template <class T>
Json json_or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace kestry
