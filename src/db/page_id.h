// Page ids: a page's path relative to the workspace folder, "/" separators, no ".md".
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::db {

// Removes a trailing ".md" (exact, lower case) for as long as one is there: "c.md.md" gives
// "c", "README.MD" stays.
std::string strip_md_suffixes(std::string_view path);

// The last "/"-separated segment; the whole id when it has none.
std::string page_title_of(std::string_view id);

// The part before the last "/"; absent without one ("/Top" has the empty parent).
std::optional<std::string> page_parent_of(std::string_view id);

}  // namespace kestry::db
