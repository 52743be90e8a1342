// Paths inside a source (archive entry names, folder-relative paths, link targets), where "\"
// separates as "/" does: archives made on Windows use it.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestry::importer {

// Every piece between separators, empty ones included.
std::vector<std::string_view> path_components(std::string_view path);

// After the last separator; the whole path without one.
std::string_view last_component(std::string_view path);
// Before the last separator; empty without one.
std::string_view parent_part(std::string_view path);

// Whether a component is "..": a name with dots in it ("Wait... what.md") climbs nowhere.
bool has_parent_component(std::string_view path);

// "a/./b/../c.png" as "a/c.png", empty and "." components dropped; empty when it climbs above
// the root.
std::string normalized_source_path(std::string_view path);

}  // namespace kestry::importer
