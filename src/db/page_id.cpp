/*
 * Turns paths into page ids and takes ids apart, by text alone and without touching the disk.
 * Cleaning a path first unifies and trims its separators, then drops the ".md" endings. The checks
 * for the data folder and the workspace root share one splitter, so both see through repeated
 * separators and "." components in the same way.
 */
#include "db/page_id.h"

#include <algorithm>
#include <vector>

#include "common/unicode.h"

namespace kestry::db {
namespace {

// The components of `id` that are neither empty nor ".".
std::vector<std::string_view> real_components(std::string_view id) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // `i` runs one past the last character so that the end of the id closes the final component.
  // "./.kestry\x" gives ".kestry" and "x"; a ".." is kept as a component.
  for (size_t i = 0; i <= id.size(); ++i) {
    if (i < id.size() && id[i] != '/' && id[i] != '\\') continue;
    std::string_view part = id.substr(start, i - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = i + 1;
  }
  return parts;
}

// Only A to Z are folded; bytes of non-ASCII characters must match exactly.
bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

std::string strip_md_suffixes(std::string_view path) {
  while (path.size() >= 3 && path.substr(path.size() - 3) == ".md") path.remove_suffix(3);
  return std::string(path);
}

std::string page_title_of(std::string_view id) {
  const size_t slash = id.rfind('/');
  return std::string(slash == std::string_view::npos ? id : id.substr(slash + 1));
}

std::optional<std::string> page_parent_of(std::string_view id) {
  const size_t slash = id.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(id.substr(0, slash));
}

std::string trim_page_path(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string_view id = trim_unicode_view(slashed);
  while (!id.empty() && id.front() == '/') id.remove_prefix(1);
  while (!id.empty() && id.back() == '/') id.remove_suffix(1);
  return std::string(id);
}

std::string clean_page_path(std::string_view path) {
  // Trimming comes first because a trailing slash would hide the ending: "Notes/Plan.md/" becomes
  // "Notes/Plan.md", then "Notes/Plan".
  return strip_md_suffixes(trim_page_path(path));
}

bool is_data_folder_page_id(std::string_view id) {
  const auto parts = real_components(id);
  return !parts.empty() && equals_ascii_nocase(parts.front(), ".kestry");
}

bool names_workspace_root(std::string_view id) { return real_components(id).empty(); }

}  // namespace kestry::db
