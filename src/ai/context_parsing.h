// Small readings of what the context gatherer finds in the database and the request: the
// canonical page id, the finished-task test, priority points and a page's plain-text snippet.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::ai {

// Trimmed, "\" made "/", every "/" at either end removed, then one ".md" (any ASCII case) at the
// end removed. May be empty, which every caller takes as no id.
std::string normalize_page_id(std::string_view text);

// "done" or "completed", trimmed and without ASCII case.
bool is_done_status(std::string_view status);

// "urgent" 35, "high" 25, "medium" 15, "low" 5 (trimmed, without ASCII case); else 0.
double priority_weight(const std::optional<std::string>& priority);

// Stored page content (HTML or Markdown) as one plain text of at most `limit` bytes and "...":
// tags dropped (a closing ">" leaves one space), white space runs made one space, line breaks
// one line feed, six entities replaced once each, trimmed, cut at a character boundary. Scanning
// stops once the output holds twice `limit` bytes, so a long page costs little.
std::string html_to_snippet(std::string_view content, std::size_t limit);

}  // namespace kestry::ai
