#include "format/normalize_markdown.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/regex.h"
#include "common/unicode.h"

namespace kestry::format {
namespace {

const Regex& reversed_link_pattern() {
  // not the destination of a link ("[![a](a.svg)](https://a.example)[![b](b.svg)](...)")
  static const Regex pattern(R"((?<!\])\((https?://[^\s\)]+)\)\[([^\]\n]+)\])");
  return pattern;
}

const Regex& nested_item_pattern() {
  static const Regex pattern(R"(^([ \t]+)(-|\*|\+|\d+\.)\s+(.*)$)");
  return pattern;
}

const Regex& top_item_pattern() {
  static const Regex pattern(R"(^(-|\*|\+|\d+\.)\s+(.*)$)");
  return pattern;
}

const Regex& heading_pattern() {
  static const Regex pattern(R"(^(#{1,6})\s+(.*)$)");
  return pattern;
}

// The run of fence characters that opens a code block ("```js" opens with "```"), or empty.
std::string_view fence_run(std::string_view trimmed) {
  if (trimmed.size() < 3 || (trimmed[0] != '`' && trimmed[0] != '~')) return {};
  const std::size_t run = trimmed.find_first_not_of(trimmed[0]);
  const std::string_view marks = trimmed.substr(0, run);
  return marks.size() >= 3 ? marks : std::string_view{};
}

// A block closes only on a bare run of its own character at least as long as its opener, so a
// "~~~" or "```" line inside a longer fence stays code instead of exposing the rest of the block
// to the line rewrites below.
bool closes_fence(std::string_view trimmed, std::string_view opener) {
  const std::string_view marks = fence_run(trimmed);
  return !marks.empty() && marks[0] == opener[0] && marks.size() >= opener.size() &&
         marks.size() == trimmed.size();
}

// Indentation in columns, a tab counting 2.
std::size_t indent_columns(std::string_view line) {
  std::size_t columns = 0;
  for (char c : line) {
    if (c == ' ')
      ++columns;
    else if (c == '\t')
      columns += 2;
    else
      break;
  }
  return columns;
}

// `line` with its indentation made `by` columns narrower (wider when negative), in spaces.
std::string move_left(std::string_view line, long by) {
  const std::size_t start = line.find_first_not_of(" \t");
  const std::string_view content = start == std::string_view::npos ? std::string_view{} : line.substr(start);
  const long columns = static_cast<long>(indent_columns(line)) - by;
  return std::string(static_cast<std::size_t>(std::max(0L, columns)), ' ') + std::string(content);
}

// An open list item: where its content began as read and where it begins as written.
struct OpenItem {
  std::size_t read_column;
  std::size_t written_column;
};

// The lists open at the current line. An item's own lines (its paragraphs, its code) move with
// the item when its marker line is re-indented, so that they stay inside it.
class OpenItems {
 public:
  bool empty() const { return items_.empty(); }

  // Closes the items a line at this indentation lies outside of.
  void close_to(std::size_t column) {
    while (!items_.empty() && items_.back().read_column > column) items_.pop_back();
  }

  void open(OpenItem item) { items_.push_back(item); }

  // A line of the innermost open item, moved as far as the item's content moved.
  std::string moved(std::string_view line) const {
    if (items_.empty() || indent_columns(line) < items_.back().read_column) return std::string(line);
    const long by = static_cast<long>(items_.back().read_column) -
                    static_cast<long>(items_.back().written_column);
    return by == 0 ? std::string(line) : move_left(line, by);
  }

 private:
  std::vector<OpenItem> items_;
};

std::size_t whitespace_columns(std::string_view text) {
  std::size_t columns = 0;
  for (char c : text) columns += c == '\t' ? 2 : 1;
  return columns;
}

// A list item line as written, opening its item in `items`; nullopt when the line is no item.
std::optional<std::string> list_item(const std::string& line, OpenItems& items) {
  RegexMatch match;
  const bool nested = nested_item_pattern().search(line, &match);
  if (!nested && !top_item_pattern().search(line, &match)) return std::nullopt;
  const std::size_t indent = indent_columns(line);
  const std::string_view marker = match.group(nested ? 2 : 1);
  const std::string_view rest = match.group(nested ? 3 : 2);
  // the white space between the marker and the rest: what the pattern's "\s+" took
  const std::size_t after_marker = static_cast<std::size_t>(rest.data() - (marker.data() + marker.size()));
  const std::size_t gap = rest.empty() ? 1 : whitespace_columns(std::string_view(marker.data() + marker.size(), after_marker));
  items.close_to(indent);
  if (!nested) {
    items.open({indent + marker.size() + gap, indent + marker.size() + gap});
    return line;
  }
  std::string out;
  for (std::size_t level = std::max<std::size_t>(1, indent / 2); level > 0; --level) out += "    ";
  const std::size_t written_indent = out.size();
  out += marker;
  if (!rest.empty()) {
    out += ' ';
    out += rest;
  }
  items.open({indent + marker.size() + gap, written_indent + marker.size() + 1});
  return out;
}

}  // namespace

std::string normalize_markdown(std::string_view text) {
  std::string unified;
  unified.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unified.push_back(text[i]);
  }

  std::vector<std::string> out;
  std::string opener;  // the open block's fence run; empty outside code
  OpenItems items;
  // What came before the current line outside fences: nothing yet, a blank line, or indented
  // code or a heading (after which an indented line is code as well).
  bool nothing_before = true;
  bool blank_before = false;
  bool code_or_heading_before = false;
  std::string_view rest = unified;
  for (;;) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const std::string_view trimmed = trim_unicode_view(line);
    if (!opener.empty()) {
      if (closes_fence(trimmed, opener)) opener.clear();
      out.push_back(items.moved(line));
    } else if (const std::string_view marks = fence_run(trimmed); !marks.empty()) {
      opener = marks;
      items.close_to(indent_columns(line));
      out.push_back(items.moved(line));
      nothing_before = blank_before = code_or_heading_before = false;
    } else if (is_blank(line)) {
      out.emplace_back(line);
      blank_before = true;
    } else if (items.empty() && indent_columns(line) >= 4 &&
               (nothing_before || blank_before || code_or_heading_before)) {
      // indented code: nothing in it is rewritten
      out.emplace_back(line);
      nothing_before = blank_before = false;
      code_or_heading_before = true;
    } else {
      std::string processed(line);
      if (processed.find(")[") != std::string::npos) {
        processed = reversed_link_pattern().replace_all(processed, [](const RegexMatch& m) {
          return "[" + std::string(m.group(2)) + "](" + std::string(m.group(1)) + ")";
        });
      }
      if (std::optional<std::string> item = list_item(processed, items)) {
        processed = std::move(*item);
      } else {
        items.close_to(indent_columns(processed));
        processed = items.moved(processed);
      }
      const bool heading = heading_pattern().search(trimmed);
      if (heading && !out.empty() && !is_blank(out.back())) out.emplace_back();
      out.push_back(std::move(processed));
      nothing_before = blank_before = false;
      code_or_heading_before = heading;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }

  std::string joined;
  joined.reserve(unified.size() + 16);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += out[i];
  }
  return joined;
}

}  // namespace kestry::format
