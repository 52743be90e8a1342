// The title of an imported note: a front-matter "title" string (even an empty one), else the
// note's first non-blank line when it is a "# " heading, else the file stem, else "Untitled".
//
// Thread-safety: pure functions.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kestry::importer {

// Only the first line that is not blank is looked at.
std::optional<std::string> first_heading_title(std::string_view text);

// `file_name` is the note's last path component as read (its stem is used when valid UTF-8).
std::string note_title(const std::map<std::string, Json>& metadata, std::string_view body,
                       std::string_view file_name);

// The name without its last extension; a name whose only "." leads has none.
std::string_view file_stem(std::string_view file_name);

}  // namespace kestry::importer
