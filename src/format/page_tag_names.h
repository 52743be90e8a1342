// Tags written inline in page text: "#" followed by a name, at the start of the text or after
// white space or an opening bracket. The page save turns the names found here into the page's
// tag links.
//
// The first character of a name is an ASCII letter, a letter from U+00C0 to U+024F or "_"; the
// rest is ASCII letters, digits, "_", "-" and "/". So "#café" gives "caf": accented letters
// count only in the first position. "a#b", "<p>#idea</p>", "#2024" and "#-x" hold no tag.
//
// Thread-safety: pure functions; may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestry::format {

// The distinct tag names of `content`, Unicode lower-cased, in order of first appearance; with
// `most`, the scan ends at the first name past that many (the answer then holds `most` + 1).
std::vector<std::string> find_page_tag_names(std::string_view content,
                                             std::size_t most = SIZE_MAX);

// The id of a tag created from a page: "tag_" and the name with every "/" replaced by "_".
std::string tag_id_for_name(std::string_view name);

}  // namespace kestry::format
