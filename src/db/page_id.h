// Page ids: a page's path relative to the workspace folder, "/" separators, no ".md".
//
// No page lives in the workspace's data folder: an id whose first real component is ".kestry"
// would let a page command read, move or delete the database, the blobs or the op-logs (and
// `read_note(".kestry/workspace.json")` would copy the vault's key envelopes into a page). Every
// page command refuses such ids before it touches a file or a row.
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

// A path from the front end before its ending is looked at: every "\" becomes "/", then white
// space and then every "/" are trimmed at both ends.
std::string trim_page_path(std::string_view path);

// `trim_page_path`, then `strip_md_suffixes`: the page id the path names.
std::string clean_page_path(std::string_view path);

// The first component that is not empty and not "." (with "\" and "/" both separating) is
// ".kestry", in any letter case (the data folder may sit on a case-insensitive file system).
bool is_data_folder_page_id(std::string_view id);

// Every component is empty or ".": the id names the workspace folder itself.
bool names_workspace_root(std::string_view id);

inline constexpr const char* kDataFolderPageMessage =
    "Pages cannot be stored inside the workspace's .kestry folder";

}  // namespace kestry::db
