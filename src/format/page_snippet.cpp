/*
 * Turns page content into a short one-line preview and picks the page's kind. Both entry points
 * first try the content as a JSON object. If that gives no known view, page_snippet reads the
 * content line by line as Markdown, and page_type goes by the title. Preview text from either path
 * has its white space collapsed before it is cut, so runs of spaces and line breaks do not use up
 * the character limit.
 */
#include "format/page_snippet.h"

#include <optional>
#include <vector>

#include "common/json.h"
#include "common/unicode.h"

namespace kestry::format {
namespace {

// Counted in bytes and tested between lines, so the last line read may pass it; kPreviewChars
// counts characters and is applied at the very end.
constexpr std::size_t kReadBytes = 280;
constexpr std::size_t kPreviewChars = 140;

// The content as a structured page: a JSON object with a text "viewMode".
std::optional<Json> structured_page(std::string_view content) {
  // A cheap test that keeps ordinary Markdown away from the JSON parser. Text that starts with a
  // brace but does not parse is still read as Markdown by the caller.
  if (!trim_unicode_view(content).starts_with('{')) return std::nullopt;
  auto parsed = parse_json(content);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto mode = parsed->find("viewMode");
  if (mode == parsed->end() || !mode->is_string()) return std::nullopt;
  return std::move(*parsed);
}

std::string plural(std::size_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

// A trimmed, non-empty text member, or nothing.
std::optional<std::string> text_member(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  std::string text = trim_unicode(it->get<std::string>());
  if (text.empty()) return std::nullopt;
  return text;
}

// The page must come from structured_page, which has checked that "viewMode" is a string. An
// unknown mode gives nothing, and page_snippet then reads the raw content as Markdown.
std::optional<std::string> structured_preview(const Json& page) {
  const std::string mode = page["viewMode"].get<std::string>();
  if (mode == "list") {
    // The key is chosen by presence alone: an "items" that is not an array gives "List View" even
    // if "tasks" holds entries.
    const char* key = page.contains("items") ? "items" : "tasks";
    auto items = page.find(key);
    std::vector<std::string> texts;
    if (items != page.end() && items->is_array()) {
      for (const Json& item : *items) {
        if (!item.is_object()) continue;
        // An item whose chosen member is blank or not a string is left out of the count as well as
        // the text: titles "A", " " and "B" give "List · 2 items: A, B".
        auto text = text_member(item, item.contains("title") ? "title" : "text");
        if (text) texts.push_back(std::move(*text));
      }
    }
    if (texts.empty()) return "List View";
    return "List · " + plural(texts.size(), "item") + ": " + joined(texts);
  }
  if (mode == "kanban") {
    auto columns = page.find("columns");
    std::vector<std::string> titles;
    std::size_t cards = 0;
    if (columns != page.end() && columns->is_array()) {
      for (const Json& column : *columns) {
        if (!column.is_object()) continue;
        if (auto title = text_member(column, "title")) titles.push_back(std::move(*title));
        auto list = column.find("cards");
        // Cards count even when their column has no usable title, though the total is shown only
        // if at least one column has one.
        if (list != column.end() && list->is_array()) cards += list->size();
      }
    }
    if (titles.empty()) return "Kanban Board";
    return "Kanban · " + joined(titles) + " (" + plural(cards, "card") + ")";
  }
  return std::nullopt;
}

// A tag becomes a space so that the words around it do not run together: "a<br>b" gives "a b". The
// surplus spaces are collapsed later by page_snippet.
std::string without_tags(std::string_view line) {
  std::string out;
  bool in_tag = false;
  for (char c : line) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
      out += ' ';
    } else if (!in_tag) {
      out += c;
    }
  }
  return out;
}

std::string_view strip_leading(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  return text;
}

// "<open>label](target)" becomes "label", from the left, for as long as the form holds.
std::string unwrap(std::string text, std::string_view open) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos) break;
    const std::size_t close = text.find(']', start + open.size());
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != '(') break;
    const std::size_t end = text.find(')', close + 2);
    if (end == std::string::npos) break;
    const std::string label = text.substr(start + open.size(), close - start - open.size());
    text.replace(start, end + 1 - start, label);
    from = start + label.size();
  }
  return text;
}

void erase_all(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

std::string markdown_preview(std::string_view content) {
  std::string preview;
  int markers = 0;
  bool in_code = false;
  std::size_t start = 0;
  // Without a further line break, `end` is the content's size and `start` becomes one more, which
  // ends the loop. When `start` equals the size, the substring is empty but valid.
  while (start <= content.size() && preview.size() < kReadBytes) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = trim_unicode_view(content.substr(start, end - start));
    start = end + 1;

    if (line == "---") {
      ++markers;
      continue;
    }
    // Lines are dropped only while the count is exactly one, between the first and second "---";
    // after the second, reading resumes.
    if (markers == 1) continue;
    if (line.empty()) continue;
    if (line.starts_with("```")) {
      in_code = !in_code;
      continue;
    }
    if (in_code || line.starts_with('|')) continue;

    std::string text(line);
    // Both brackets are required, so a line such as "a < b" keeps the text after its "<".
    if (text.find('<') != std::string::npos && text.find('>') != std::string::npos)
      text = without_tags(text);
    std::string_view rest = text;
    // Each marker goes as a whole run, in this order, so ">- x" loses both. A line of "***" ends
    // up empty and is skipped, and "**Note** x" loses its opening pair here and its closing pair
    // below.
    for (char marker : {'#', '>', '-', '*', '+'}) rest = strip_leading(rest, marker);
    std::string cleaned = trim_unicode(rest);
    if (cleaned.empty()) continue;
    // Images go first, since the "[" pass alone would turn "![a](b)" into "!a". A linked image
    // "[![a](b)](c)" becomes "[a](c)" and then "a".
    cleaned = unwrap(unwrap(std::move(cleaned), "!["), "[");
    erase_all(cleaned, "**");
    erase_all(cleaned, "__");
    erase_all(cleaned, "`");
    // Removing marks can bare white space at the ends or leave nothing at all, as with a lone pair
    // of backticks; such a line must not add a separating space.
    cleaned = trim_unicode(cleaned);
    if (cleaned.empty()) continue;
    if (!preview.empty()) preview += ' ';
    preview += cleaned;
  }
  return preview;
}

// Every run of white space as one space, none at the start.
std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool pending_space = false;
  std::size_t i = 0;
  while (i < text.size()) {
    // Takes a lead byte with its continuation bytes, so that is_blank sees whole characters and
    // can match multi-byte spaces.
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    const std::string_view ch = text.substr(i, next - i);
    if (is_blank(ch)) {
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out += ch;
    }
    i = next;
  }
  if (pending_space) out += ' ';
  return out;
}

// Counts UTF-8 characters by passing over continuation bytes, and cuts just before the lead byte
// of the 141st, so no character is split. Text of exactly 140 characters comes back unchanged,
// without dots.
std::string cut(std::string text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kPreviewChars) return text.substr(0, i) + "...";
    ++chars;
  }
  return text;
}

}  // namespace

std::string page_snippet(std::string_view content) {
  if (content.empty()) return {};
  if (auto page = structured_page(content)) {
    if (auto preview = structured_preview(*page)) return cut(collapse_white_space(*preview));
  }
  return cut(collapse_white_space(markdown_preview(content)));
}

std::string page_type(std::string_view content, std::string_view title) {
  if (auto page = structured_page(content)) {
    const std::string mode = (*page)["viewMode"].get<std::string>();
    if (mode == "list" || mode == "kanban") return mode;
  }
  const std::string lower = to_lower_full(title);
  if (lower.find("kanban") != std::string::npos) return "kanban";
  if (lower.find("list") != std::string::npos) return "list";
  return "editor";
}

}  // namespace kestry::format
