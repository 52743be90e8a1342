/*
 * Writes a page's cover settings into a small block above its Markdown and reads them back out of
 * a file text. The builder first collects the lines worth writing; whether there are any decides
 * between a full block and the Markdown alone or behind an empty block. The parser looks for the
 * closing marker first, then cuts block and body apart and scans the block line by line.
 */
#include "format/cover_front_matter.h"

#include <vector>

#include "common/unicode.h"

namespace kestry::format {
namespace {

constexpr std::string_view kImageKey = "coverImage:";
constexpr std::string_view kWidthKey = "coverWidth:";
constexpr std::string_view kDefaultWidth = "restricted";

std::string without_line_breaks(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c != '\r' && c != '\n') out.push_back(c);
  }
  return out;
}

std::string_view strip_char(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// The value of a front-matter line after its key, or nothing when it counts as absent.
std::optional<std::string> read_value(std::string_view after_key) {
  // Double quotes go before single ones: "'a'" gives a, while '"a"' keeps its double quotes.
  std::string_view value = strip_char(strip_char(trim_unicode_view(after_key), '"'), '\'');
  if (value.empty() || value == "null") return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string build_cover_front_matter(std::string_view markdown,
                                     std::optional<std::string_view> cover_image,
                                     std::optional<std::string_view> cover_width) {
  std::vector<std::string> lines;
  if (cover_image) {
    const std::string image = without_line_breaks(*cover_image);
    if (!image.empty()) lines.push_back(std::string(kImageKey) + " \"" + image + "\"");
  }
  if (cover_width) {
    const std::string width = without_line_breaks(*cover_width);
    // The default is left out, so parsing the file later yields no width rather than "restricted".
    if (!width.empty() && width != kDefaultWidth)
      lines.push_back(std::string(kWidthKey) + " \"" + width + "\"");
  }
  if (lines.empty()) {
    if (trim_unicode_start_view(markdown).starts_with("---"))
      return "---\n---\n\n" + std::string(markdown);
    return std::string(markdown);
  }
  std::string out = "---\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  out += "\n---\n\n";
  out += markdown;
  return out;
}

CoverFrontMatter parse_cover_front_matter(std::string_view text) {
  CoverFrontMatter result;
  const std::string_view rest = trim_unicode_start_view(text);
  // The search starts past the opening dashes. In "---\n---\n\nText" it finds the line feed at 3,
  // which gives an empty block and, after trimming, the body "Text".
  const std::size_t close =
      rest.starts_with("---") ? rest.find("\n---", 3) : std::string_view::npos;
  if (close == std::string_view::npos) {
    result.body = std::string(text);
    return result;
  }
  std::string_view block = rest.substr(3, close - 3);
  std::string_view body = rest.substr(close + 4);
  while (body.starts_with('\n')) body.remove_prefix(1);
  while (body.starts_with('\r')) body.remove_prefix(1);
  result.body = std::string(body);

  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    const std::string_view line = trim_unicode_view(block.substr(0, end));
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    // Both keys are 11 characters long, so one length check serves for both.
    if (line.size() < kImageKey.size()) continue;
    if (line.starts_with(kImageKey)) {
      // An absent value leaves an earlier one standing: "a" followed by a `coverImage: null` line
      // still gives "a".
      if (auto value = read_value(line.substr(kImageKey.size()))) result.cover_image = value;
    } else if (line.starts_with(kWidthKey)) {
      if (auto value = read_value(line.substr(kWidthKey.size()))) result.cover_width = value;
    }
  }
  return result;
}

}  // namespace kestry::format
