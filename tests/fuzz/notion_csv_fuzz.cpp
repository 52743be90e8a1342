// A database CSV as a Markdown table: every line of the table is a table row, however the
// quotes and line breaks of its cells fall.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "importer/note_text.h"
#include "importer/notion_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = kestry::importer::note_text(kestry::fuzz::text_of(data, size));
  const std::string table = kestry::importer::notion_csv_to_markdown(text);
  if (table.empty()) return 0;
  kestry::fuzz::require(table.back() == '\n', "the table ends its last line");
  std::string_view rest = table;
  std::size_t lines = 0;
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    kestry::fuzz::require(line.starts_with("| ") && line.find('\r') == std::string_view::npos,
                          "every line is a table row");
    rest.remove_prefix(lf + 1);
    ++lines;
  }
  kestry::fuzz::require(lines >= 2, "a header comes with its separator");
  return 0;
}
