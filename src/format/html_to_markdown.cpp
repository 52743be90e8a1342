#include "format/html_to_markdown.h"

#include <utility>
#include <vector>

#include "common/json.h"
#include "common/unicode.h"

namespace kestry::format {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  // Room for the whole text at once: a large page grown into by appends is copied again at
  // every doubling, each time into fresh memory.
  std::string out;
  out.reserve(to.size() <= from.size() ? text.size() : text.size() + text.size() / 4);
  std::size_t copied = 0;
  for (; at != std::string::npos; at = text.find(from, copied)) {
    out.append(text, copied, at - copied);
    out.append(to);
    copied = at + from.size();
  }
  out.append(text, copied, std::string::npos);
  text = std::move(out);
}

bool is_bracketed_json(std::string_view trimmed) {
  if (trimmed.size() < 2) return false;
  const char first = trimmed.front();
  const char last = trimmed.back();
  return (first == '[' && last == ']') || (first == '{' && last == '}');
}

bool is_tag_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Attribute {
  std::string name;  // lower case
  std::string value;
};

// The attributes of the opening tag at the start of `text` ("<name ...>"); empty when the text
// does not start with a complete opening tag.
std::vector<Attribute> opening_tag_attributes(std::string_view text) {
  std::vector<Attribute> attributes;
  std::size_t i = 1;
  auto is_name_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  };
  if (text.size() < 2 || text[0] != '<' || !is_name_char(text[1])) return attributes;
  while (i < text.size() && is_name_char(text[i])) ++i;
  while (i < text.size()) {
    while (i < text.size() && is_tag_space(text[i])) ++i;
    if (i >= text.size() || text[i] == '>' || text[i] == '/') break;
    Attribute attribute;
    while (i < text.size() && !is_tag_space(text[i]) && text[i] != '=' && text[i] != '>' &&
           text[i] != '/') {
      char c = text[i++];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      attribute.name.push_back(c);
    }
    while (i < text.size() && is_tag_space(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && is_tag_space(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        const std::size_t end = text.find(quote, i);
        if (end == std::string_view::npos) return {};
        attribute.value = std::string(text.substr(i, end - i));
        i = end + 1;
      } else {
        while (i < text.size() && !is_tag_space(text[i]) && text[i] != '>')
          attribute.value.push_back(text[i++]);
      }
    }
    if (attribute.name.empty()) {
      ++i;  // a stray character; skip it
      continue;
    }
    attributes.push_back(std::move(attribute));
  }
  if (i >= text.size()) return {};
  return attributes;
}

bool has_kestry_class(std::string_view classes) {
  std::size_t i = 0;
  while (i < classes.size()) {
    while (i < classes.size() && is_tag_space(classes[i])) ++i;
    const std::size_t start = i;
    while (i < classes.size() && !is_tag_space(classes[i])) ++i;
    if (classes.substr(start, i - start).starts_with("kestry-")) return true;
  }
  return false;
}

// The elements the old editor stored a page's blocks as.
constexpr std::string_view kOldEditorElements[] = {"p",  "h1", "h2", "h3",         "h4",  "h5",
                                                   "h6", "ul", "ol", "blockquote", "pre", "table"};

// `text` opens with "<" and the name of one of the old editor's elements, ended by white space,
// ">" or "/".
bool opens_with_old_editor_element(std::string_view text) {
  std::size_t end = 1;
  while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') ||
                               (text[end] >= 'A' && text[end] <= 'Z') ||
                               (text[end] >= '0' && text[end] <= '9')))
    ++end;
  if (end == 1 || end >= text.size()) return false;
  if (!is_tag_space(text[end]) && text[end] != '>' && text[end] != '/') return false;
  std::string name(text.substr(1, end - 1));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::string_view element : kOldEditorElements)
    if (name == element) return true;
  return false;
}

// Headings of one level: each "<hN>" up to the first "</hN>" after it becomes N "#", a space,
// the inner text and a blank line. A level ends at the first opening tag without a closing one.
void convert_headings(std::string& text, int level) {
  const std::string open = "<h" + std::to_string(level) + ">";
  const std::string close = "</h" + std::to_string(level) + ">";
  const std::string marks(static_cast<std::size_t>(level), '#');
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos) return;
    const std::size_t end = text.find(close, start);
    if (end == std::string::npos) return;
    // A closing tag cannot overlap the opening one, so `end` lies after it.
    const std::size_t inner = start + open.size();
    std::string replacement = marks + " " + text.substr(inner, end - inner) + "\n\n";
    text.replace(start, end + close.size() - start, replacement);
    // Nothing before `start` holds an opening tag of this level, so the search goes on there.
    from = start;
  }
}

// One stretch of the converted text; fenced code is kept out of the later substitutions, whose
// marks would otherwise land inside the code its entities were just decoded into.
struct Segment {
  std::string text;
  bool code = false;
};

std::vector<Segment> split_code_blocks(const std::string& text) {
  std::vector<Segment> segments;
  std::size_t copied = 0;
  for (;;) {
    const std::size_t start = text.find("<pre>", copied);
    if (start == std::string::npos) break;
    const std::size_t end = text.find("</pre>", start + 5);
    if (end == std::string::npos) break;
    std::string code = text.substr(start, end + 6 - start);
    for (std::string_view tag : {"<pre>", "</pre>", "<code>", "</code>"})
      replace_all(code, tag, "");
    replace_all(code, "&lt;", "<");
    replace_all(code, "&gt;", ">");
    replace_all(code, "&amp;", "&");
    segments.push_back({text.substr(copied, start - copied), false});
    segments.push_back({"```\n" + trim_unicode(code) + "\n```\n\n", true});
    copied = end + 6;
  }
  segments.push_back({text.substr(copied), false});
  return segments;
}

void convert_inline_markup(std::string& text) {
  static constexpr std::pair<std::string_view, std::string_view> kRules[] = {
      {"<p>", ""},      {"</p>", "\n\n"}, {"<strong>", "**"},    {"</strong>", "**"},
      {"<b>", "**"},    {"</b>", "**"},   {"<em>", "*"},         {"</em>", "*"},
      {"<i>", "*"},     {"</i>", "*"},    {"<s>", "~~"},         {"</s>", "~~"},
      {"<code>", "`"},  {"</code>", "`"}, {"<hr />", "---\n\n"}, {"<hr>", "---\n\n"},
      {"<br />", "\n"}, {"<br>", "\n"},
  };
  for (const auto& [from, to] : kRules) replace_all(text, from, to);
}

}  // namespace

bool is_json_page_content(std::string_view text) {
  const std::string_view trimmed = trim_unicode_view(text);
  if (is_bracketed_json(trimmed)) return parse_json(trimmed).ok();
  // Unwrapping brings in no bracket, so a text without one is no JSON however it is wrapped,
  // and a large page is not copied six times to learn it.
  if (trimmed.find('[') == std::string_view::npos && trimmed.find('{') == std::string_view::npos)
    return false;
  std::string unwrapped(trimmed);
  replace_all(unwrapped, "<p>", "");
  replace_all(unwrapped, "</p>", "");
  replace_all(unwrapped, "&quot;", "\"");
  replace_all(unwrapped, "&amp;", "&");
  replace_all(unwrapped, "&lt;", "<");
  replace_all(unwrapped, "&gt;", ">");
  const std::string_view again = trim_unicode_view(unwrapped);
  return is_bracketed_json(again) && parse_json(again).ok();
}

bool looks_like_html(std::string_view text) {
  const std::string_view trimmed = trim_unicode_view(text);
  if (trimmed.empty() || trimmed.front() != '<' || trimmed.find('>') == std::string_view::npos)
    return false;
  if (!opens_with_old_editor_element(trimmed) || is_json_page_content(trimmed)) return false;
  return !starts_with_editor_html_block(trimmed);
}

bool starts_with_editor_html_block(std::string_view text) {
  const std::string_view rest = trim_unicode_start_view(text);
  if (trim_unicode_view(rest.substr(0, rest.find('\n'))) == "<p></p>") return true;
  for (const Attribute& attribute : opening_tag_attributes(rest)) {
    if (attribute.name == "data-type" || attribute.name == "data-indent") return true;
    if (attribute.name == "class" && has_kestry_class(attribute.value)) return true;
  }
  return false;
}

std::string html_to_markdown(std::string_view content) {
  if (content.empty()) return std::string();
  if (!looks_like_html(content) || starts_with_editor_html_block(content))
    return std::string(content);

  std::string text(content);
  replace_all(text, "\r\n", "\n");
  for (int level = 6; level >= 1; --level) convert_headings(text, level);

  std::string joined;
  joined.reserve(text.size());
  for (Segment& segment : split_code_blocks(text)) {
    if (!segment.code) convert_inline_markup(segment.text);
    joined += segment.text;
  }
  replace_all(joined, "\r\n", "\n");
  return trim_unicode(joined);
}

}  // namespace kestry::format
