/*
 * Turns a page id into page fields in three steps: find the file, read its text, split the text
 * into cover settings and body. The first two answer nothing instead of an error, so callers
 * decide what a missing or unreadable file means.
 */
#include "workspace/pages/page_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/unicode.h"
#include "format/cover_front_matter.h"
#include "format/normalize_markdown.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {

std::optional<std::filesystem::path> find_page_file(const std::string& root,
                                                    const std::string& id) {
  // For "Plan" this tries Plan.md, then Plan. A refused path or a directory moves on to the next
  // candidate.
  for (const std::string& candidate : {id + ".md", id}) {
    auto path = resolve_vault_path(root, candidate);
    if (!path) continue;
    std::error_code ec;
    if (std::filesystem::is_regular_file(*path, ec)) return *path;
  }
  return std::nullopt;
}

std::optional<std::string> read_page_file_text(const std::filesystem::path& path) {
  // Binary mode keeps the stored bytes, with no line end translation on Windows, so the UTF-8 test
  // sees what is on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !is_valid_utf8(text)) return std::nullopt;
  return text;
}

PageFromFile page_from_file_text(const std::string& text) {
  format::CoverFrontMatter parsed = format::parse_cover_front_matter(text);
  return PageFromFile{format::normalize_markdown(parsed.body), std::move(parsed.cover_image),
                      std::move(parsed.cover_width)};
}

}  // namespace kestry::workspace::pages
