// Notion appends a 32-digit hexadecimal id to every exported file and folder name ("Plan
// 0123...cdef.md", "Plan_0123...cdef"); these take it off again.
//
// Thread-safety: pure functions over patterns compiled once.
#pragma once

#include <string>
#include <string_view>

namespace kestry::importer {

// A space, "_" or "%20", 32 hexadecimal digits (either case) and an extension at the end become
// the extension; without an extension the separator and digits go. Anything else is unchanged.
std::string strip_notion_id(std::string_view name);

// Every "/"-separated component through `strip_notion_id`; a leading "/" stays.
std::string clean_notion_path(std::string_view path);

}  // namespace kestry::importer
