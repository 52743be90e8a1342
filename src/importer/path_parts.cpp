/*
 * Splits, trims and normalizes source paths as plain text, without touching the file system. The
 * functions that return views point into the caller's string, which must outlive them;
 * `normalized_source_path` returns a string of its own.
 */
#include "importer/path_parts.h"

namespace kestry::importer {

// "a//b/" gives "a", "", "b" and "", and an empty path gives one empty piece, so the result is
// never empty.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = path.find_first_of("/\\", from);
    if (end == std::string_view::npos) {
      parts.push_back(path.substr(from));
      return parts;
    }
    parts.push_back(path.substr(from, end - from));
    from = end + 1;
  }
}

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view parent_part(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool has_parent_component(std::string_view path) {
  for (const std::string_view part : path_components(path))
    if (part == "..") return true;
  return false;
}

std::string normalized_source_path(std::string_view path) {
  std::vector<std::string_view> kept;
  for (const std::string_view part : path_components(path)) {
    if (part == "..") {
      // A ".." with nothing left to remove makes the whole result empty: "a/../../b" does not
      // become "b". Since "" and "a/.." also give an empty string, callers that must tell a climb
      // apart use `has_parent_component`.
      if (kept.empty()) return {};
      kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
  }
  std::string out;
  for (const std::string_view part : kept) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

}  // namespace kestry::importer
