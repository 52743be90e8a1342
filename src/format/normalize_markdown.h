// The one normalisation of Markdown read from files (imports, mirror files read back into
// pages, the indexing pass): line endings, hard-break backslashes, reversed links, the
// indentation of nested list items and a blank line before headings. Fenced code is left
// exactly as it is.
//
// Thread-safety: a pure function; may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestry::format {

// Line by line, outside fences (a line whose trimmed text starts with three backticks or "~~~"
// opens or closes one, either kind closing either):
//   - a single trailing backslash goes, with the white space before it;
//   - "(https://url)[label]" becomes "[label](https://url)";
//   - an indented list item ("-", "*", "+" or "N.") gets 4 spaces per 2 columns of indent (a tab
//     counts 2, at least one level) and one space after its marker;
//   - a heading line directly under a non-blank line gets a blank line before it.
// CR LF becomes LF; a final line break stays. Never fails.
std::string normalize_markdown(std::string_view text);

}  // namespace kestry::format
