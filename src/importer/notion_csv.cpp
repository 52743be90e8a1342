/*
 * Converts CSV text to a table in one forward pass, holding one data row at a time. `CsvReader`
 * turns the text into trimmed records, the first of them sets the column count, and each later one
 * is written as a table line of that width.
 */
#include "importer/notion_csv.h"

#include <vector>

#include "common/unicode.h"

namespace kestry::importer {
namespace {

using Record = std::vector<std::string>;

class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  // The next record that is not blank, or false at the end of the text.
  bool next(Record& record) {
    while (pos_ < text_.size()) {
      const std::size_t start = pos_;
      record = read_record();
      // Blankness is judged on the raw text, not the fields, so a line of commas alone still
      // counts as a record. Each `read_record` call consumes at least one character, which ends
      // the loop.
      if (!trim_unicode_view(text_.substr(start, pos_ - start)).empty()) return true;
    }
    return false;
  }

 private:
  Record read_record() {
    Record record;
    std::string field;
    bool quoted = false;
    auto finish = [&] {
      record.push_back(trim_unicode(field));
      field.clear();
    };
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      // A lone carriage return ends a line for Markdown as it does for old Mac files.
      const bool line_end = c == '\n' || c == '\r';
      // Takes the LF of a CRLF pair along, inside quotes as well, so the pair makes one "<br>" or
      // one record end, not two.
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      if (quoted) {
        // A doubled quote must be tested before a closing one: "a ""b""" in quotes reads as a "b".
        if (c == '"' && pos_ < text_.size() && text_[pos_] == '"') {
          field += '"';
          ++pos_;
        } else if (c == '"') {
          quoted = false;
        } else if (line_end) {
          field += "<br>";
        } else {
          field += c;
        }
        continue;
      }
      if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        finish();
      } else if (line_end) {
        break;
      } else {
        field += c;
      }
    }
    // The last field has no comma after it, so it is added here; a record thus has at least one
    // field. A quote left open runs to the end of the text.
    finish();
    return record;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string escaped_cell(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (const char c : cell) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string notion_csv_to_markdown(std::string_view text) {
  CsvReader reader(text);
  Record header;
  if (!reader.next(header)) return {};
  std::string out = "| ";
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (c > 0) out += " | ";
    out += header[c];
  }
  out += " |\n| ";
  for (std::size_t c = 0; c < header.size(); ++c) out += "--- | ";
  out += '\n';
  Record row;
  while (reader.next(row)) {
    out += "| ";
    // Runs over the header's width, not the row's: missing cells are written empty and surplus
    // ones are dropped.
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (c < row.size()) out += escaped_cell(row[c]);
      out += " | ";
    }
    out += '\n';
  }
  return out;
}

}  // namespace kestry::importer
