// The plain text of a page for the full-text index.
//
// Thread-safety: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace kestry::format {

// Removes inline image data ("data:image/<type>;base64,<data>") and blob references
// ("blob_ref:" and 64 hex digits), turns every HTML tag into one space, then replaces
// &quot; &apos; &amp; &lt; &gt; &nbsp; in that order (so "&amp;lt;" ends as "<"). The result
// is neither trimmed nor collapsed.
std::string strip_page_text_for_index(std::string_view text);

}  // namespace kestry::format
