/*
 * Rewrites Markdown line by line into a more regular form. Line ends are unified first, then each
 * line outside a code fence loses a trailing hard-break backslash, has reversed links turned
 * round, and is reindented if it is a nested list item; a heading gets a blank line before it.
 * Fence lines and the lines between them are copied as they are. The finished lines are joined
 * with LF.
 */
#include "importer/normalize_markdown.h"

#include <algorithm>
#include <vector>

#include "common/regex.h"
#include "common/unicode.h"

namespace kestry::importer {
namespace {

const Regex& reversed_link_pattern() {
  static const Regex pattern(R"(\((https?://[^\s\)]+)\)\[([^\]\n]+)\])");
  return pattern;
}

// At least one space or tab must lead, so top-level items never match and keep their form.
const Regex& nested_item_pattern() {
  static const Regex pattern(R"(^([ \t]+)(-|\*|\+|\d+\.)\s+(.*)$)");
  return pattern;
}

const Regex& heading_pattern() {
  static const Regex pattern(R"(^(#{1,6})\s+(.*)$)");
  return pattern;
}

bool is_fence(std::string_view trimmed) {
  return trimmed.size() >= 3 && (trimmed.starts_with("```") || trimmed.starts_with("~~~"));
}

std::string drop_hard_break(std::string line) {
  // Two backslashes at the end are an escaped backslash, not a hard break, so such a line is left
  // alone.
  const bool single = !line.empty() && line.back() == '\\' &&
                      (line.size() == 1 || line[line.size() - 2] != '\\');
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
  // Two columns make one level and each level is written as four spaces: four spaces or two tabs
  // give two levels, so eight spaces. A single space still counts as one level.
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
    // Only the carriage return of a CRLF pair is dropped; a lone one stays in its line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unified.push_back(text[i]);
  }

  std::vector<std::string> out;
  bool in_fence = false;
  std::string_view rest = unified;
  for (;;) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const std::string_view trimmed = trim_unicode_view(line);
    if (is_fence(trimmed)) {
      in_fence = !in_fence;
      out.emplace_back(line);
    } else if (in_fence) {
      out.emplace_back(line);
    } else {
      std::string processed = drop_hard_break(std::string(line));
      if (processed.find(")[") != std::string::npos) {
        processed = reversed_link_pattern().replace_all(processed, [](const RegexMatch& m) {
          return "[" + std::string(m.group(2)) + "](" + std::string(m.group(1)) + ")";
        });
      }
      processed = reindent_nested_item(std::move(processed));
      // Looks at the last line written, not the last one read, so an existing blank line is not
      // doubled and a heading on the first line gets none.
      if (heading_pattern().search(trimmed) && !out.empty() && !is_blank(out.back()))
        out.emplace_back();
      out.push_back(std::move(processed));
    }
    // Text that ends in LF yields one last empty line here, which makes the join below restore
    // that LF.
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

}  // namespace kestry::importer
