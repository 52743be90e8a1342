// What the ranked page list shows of a page without opening it: a short plain-text preview
// and the kind of page.
//
// Structured pages are JSON objects with a "viewMode": a list ("items", else "tasks", each with
// a "title" or a "text") or a kanban board ("columns" with a "title" and "cards"). Every other
// page is read as Markdown: front matter, code fences, tables and empty lines are skipped,
// tags, heading and quote markers, list bullets, image and link syntax, bold and code marks are
// removed, and reading stops after 280 bytes of text. A preview is at most 140 characters,
// then "...".
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace kestry::format {

std::string page_snippet(std::string_view content);

// "list" or "kanban" for a structured page of that view mode; otherwise from the lower-cased
// title: containing "kanban", else containing "list", else "editor".
std::string page_type(std::string_view content, std::string_view title);

}  // namespace kestry::format
