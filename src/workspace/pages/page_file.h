// The Markdown file of a page, read back into the page's row where the row is missing or
// blank: root/<id>.md, else root/<id> without an extension, each located through the path
// guard and taken only when it is a regular file.
//
// Thread-safety: reads the file system only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestry::workspace::pages {

// The first candidate file of the page that exists as a regular file, or nothing (a refused
// path counts as missing).
std::optional<std::filesystem::path> find_page_file(const std::string& root,
                                                    const std::string& id);

// The whole file as text, or nothing when it cannot be read or is not UTF-8.
std::optional<std::string> read_page_file_text(const std::filesystem::path& path);

// A file's text as page fields: the cover settings of its front matter and the body through
// `normalize_markdown`.
struct PageFromFile {
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
};
PageFromFile page_from_file_text(const std::string& text);

}  // namespace kestry::workspace::pages
