// A Notion database, exported as CSV, as a Markdown table.
//
// Records are read as CSV writes them: a quoted field may hold commas, doubled quotes (one
// literal quote) and line breaks (LF, CRLF or a lone CR), which become "<br>" so the row stays
// one table line. The header is the first record that is not blank, blank records are skipped,
// every field is trimmed; data rows are cut or padded to the header's width and their "|"
// escaped.
//
// Thread-safety: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace kestry::importer {

// "| a | b |\n| --- | --- | \n| 1 | 2 | \n"; empty without a header.
std::string notion_csv_to_markdown(std::string_view text);

}  // namespace kestry::importer
