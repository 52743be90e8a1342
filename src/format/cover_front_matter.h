// The cover front matter of Markdown mirror files: a page's cover image and cover width carried
// in a small block at the top of its file.
//
//   ---
//   coverImage: "<image>"
//   coverWidth: "<width>"
//   ---
//
//   <body>
//
// Either line may be missing; with neither the file is the body alone, unless the body itself
// starts with "---", which a reader would take for a block: then the empty block "---\n---\n\n"
// goes first. Values are written in double quotes without escaping; line breaks are removed from
// them, since they would end the line (and could close the block early).
//
// Thread-safety: pure functions; may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::format {

struct CoverFrontMatter {
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  std::string body;
};

// The file text for `markdown` with the cover settings. An empty image gives no line; an empty
// width or the default width "restricted" gives no line.
std::string build_cover_front_matter(std::string_view markdown,
                                     std::optional<std::string_view> cover_image,
                                     std::optional<std::string_view> cover_width);

// Splits a file text into its cover settings and body. Text whose first non-white-space
// characters are not "---", or without a later line starting with "---", is all body, unchanged.
// Within the block only lines starting (after trimming) with "coverImage:" or "coverWidth:"
// count; a value is trimmed, then stripped of double quotes and then of single quotes at both
// ends; an empty value or "null" counts as absent, and later lines win. The body is what follows
// the closing "\n---" with leading line feeds, then carriage returns, removed.
CoverFrontMatter parse_cover_front_matter(std::string_view text);

}  // namespace kestry::format
