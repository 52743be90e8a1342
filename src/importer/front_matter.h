// The front matter of a note: a block between a leading "---" line and the next line that
// starts with "---", read as simple "key: value" lines into JSON values.
//
// Values: "[a, 'b']" an array of strings (empty pieces left out), an empty value followed by
// "- item" lines an array (dropped when no item follows), "true"/"false" in any case a boolean,
// digits with an optional sign a 64-bit integer, other numbers a double (null when infinite or
// not a number), anything else a string without its surrounding quotes. A later key replaces an
// earlier one.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kestry::importer {

struct FrontMatter {
  std::map<std::string, Json> metadata;
  std::string body;  // the text after the closing dashes, leading line breaks removed
};

// Text that does not start (after white space) with "---", or has no later "\n---", comes back
// whole as the body with no metadata.
FrontMatter parse_frontmatter(std::string_view text);

// The typed value of one scalar front-matter text (already trimmed).
Json front_matter_scalar(std::string_view value);

// `word` is lower-case ASCII.
bool equals_ascii_nocase(std::string_view text, std::string_view word);
// An optional sign and decimal digits only (leading zeros allowed) that fit 64 bits.
std::optional<int64_t> integer_of(std::string_view text);

}  // namespace kestry::importer
