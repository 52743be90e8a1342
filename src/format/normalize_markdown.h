// The one normalisation of Markdown read from files (imports, mirror files read back into
// pages, the indexing pass): line endings, reversed links, the indentation of nested list items
// and a blank line before headings. Fenced and indented code is left exactly as it is; hard
// breaks (a trailing backslash) stay.
//
// Thread-safety: a pure function; may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestry::format {

// Line by line, outside fences (a line whose trimmed text starts with three backticks or "~~~"
// opens one; a bare run of the same character at least as long closes it) and outside indented
// code (a line indented 4 columns or more, outside a list, after a blank line, a heading,
// indented code or at the start):
//   - "(https://url)[label]" becomes "[label](https://url)", except as a link's destination
//     ("](https://url)[label]");
//   - an indented list item ("-", "*", "+" or "N.") gets 4 spaces per 2 columns of indent (a tab
//     counts 2, at least one level) and one space after its marker; the item's own lines (those
//     indented at least to its content, fenced code included) move with it;
//   - a heading line directly under a non-blank line gets a blank line before it.
// CR LF becomes LF; a final line break stays. Never fails.
std::string normalize_markdown(std::string_view text);

}  // namespace kestry::format
