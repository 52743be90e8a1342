// The Markdown form of stored page content, for the Markdown mirror and the Markdown export.
//
// Page content is the editor's document text: Markdown with HTML for what Markdown cannot
// carry. Older pages were stored as the editor's HTML; `html_to_markdown` turns the handful of
// elements with a direct Markdown form into Markdown by fixed text substitutions and leaves
// every other element as HTML. Structured pages (lists, boards) are JSON and never converted.
//
// Thread-safety: pure functions; may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestry::format {

// A list or board page: the trimmed text is a JSON array or object, also when wrapped in "<p>"
// with its quotes and brackets written as entities.
bool is_json_page_content(std::string_view text);

// The text is old editor HTML: trimmed, it opens with an element the old editor stored ("p",
// "h1" to "h6", "ul", "ol", "blockquote", "pre" or "table", any case), holds a ">", is not JSON
// page content and does not open with one of the editor's own HTML blocks. Markdown that opens
// with other HTML (a comment, "<details>", an unknown tag) is the editor's Markdown.
bool looks_like_html(std::string_view text);

// The text's first block is one of the editor's own HTML blocks: the empty paragraph "<p></p>"
// on a line of its own, or an element whose opening tag carries a `data-type` or `data-indent`
// attribute or a class starting with "kestry-" (column groups, images, entities, math, tables
// and indented blocks written as HTML). Such text is the editor's Markdown, not old HTML.
bool starts_with_editor_html_block(std::string_view text);

// The Markdown form of `content`: headings (without attributes), code blocks, paragraphs,
// strong, emphasis, strike, code, rules and line breaks are converted; everything else stays.
// Empty text, JSON page content, text that does not look like HTML and text whose first block
// is one of the editor's own HTML blocks come back unchanged. Blob references are not resolved.
std::string html_to_markdown(std::string_view content);

}  // namespace kestry::format
