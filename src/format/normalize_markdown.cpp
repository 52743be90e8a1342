#include "format/normalize_markdown.h"

#include <algorithm>
#include <vector>

#include "common/regex.h"
#include "common/unicode.h"

namespace kestry::format {
namespace {

const Regex& reversed_link_pattern() {
  static const Regex pattern(R"(\((https?://[^\s\)]+)\)\[([^\]\n]+)\])");
  return pattern;
}

const Regex& nested_item_pattern() {
  static const Regex pattern(R"(^([ \t]+)(-|\*|\+|\d+\.)\s+(.*)$)");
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

std::string drop_hard_break(std::string line) {
  const bool single =
      !line.empty() && line.back() == '\\' && (line.size() == 1 || line[line.size() - 2] != '\\');
  if (!single) return line;
  line.pop_back();
  line.resize(trim_unicode_end_view(line).size());
  return line;
}

std::string reindent_nested_item(std::string line) {
  RegexMatch match;
  if (!nested_item_pattern().search(line, &match)) return line;
  std::size_t columns = 0;
  for (char c : match.group(1)) columns += c == '\t' ? 2 : 1;
  std::string out;
  for (std::size_t level = std::max<std::size_t>(1, columns / 2); level > 0; --level) out += "    ";
  out += match.group(2);
  if (!match.group(3).empty()) {
    out += ' ';
    out += match.group(3);
  }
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
  std::string_view rest = unified;
  for (;;) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const std::string_view trimmed = trim_unicode_view(line);
    if (!opener.empty()) {
      if (closes_fence(trimmed, opener)) opener.clear();
      out.emplace_back(line);
    } else if (const std::string_view marks = fence_run(trimmed); !marks.empty()) {
      opener = marks;
      out.emplace_back(line);
    } else {
      std::string processed = drop_hard_break(std::string(line));
      if (processed.find(")[") != std::string::npos) {
        processed = reversed_link_pattern().replace_all(processed, [](const RegexMatch& m) {
          return "[" + std::string(m.group(2)) + "](" + std::string(m.group(1)) + ")";
        });
      }
      processed = reindent_nested_item(std::move(processed));
      if (heading_pattern().search(trimmed) && !out.empty() && !is_blank(out.back()))
        out.emplace_back();
      out.push_back(std::move(processed));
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
