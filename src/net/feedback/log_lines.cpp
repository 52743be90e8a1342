/*
 * Splits text into lines and joins them again with bare line feeds; a round trip drops the final
 * line feed and the carriage returns before line feeds.
 */
#include "net/feedback/log_lines.h"

namespace kestry::net {

// The views point into the caller's text, which must outlive them. "a\r\nb\r" gives "a" and "b\r":
// the last carriage return has no line feed after it and stays.
std::vector<std::string_view> split_log_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string join_log_lines(const std::vector<std::string_view>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace kestry::net
