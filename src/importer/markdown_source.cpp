/*
 * Reads notes from a folder or a ZIP archive through one shared path. `classify_source` picks the
 * kind, then the folder walker or the flat archive reader does the work under rules built here.
 * Both rule sets use `classify_note_file`, and both parses build their documents with
 * `document_from`, so a note is treated alike wherever it comes from. They differ in which names
 * they pass over.
 */
#include "importer/markdown_source.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/unicode.h"
#include "importer/attachment_types.h"
#include "importer/flat_archive.h"
#include "importer/folder_source.h"
#include "importer/front_matter.h"
#include "importer/note_text.h"
#include "importer/path_parts.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace fs = std::filesystem;
namespace {

ImportedDocument document_from(std::string_view bytes, std::string relative_path,
                               std::string_view file_name) {
  FrontMatter front = parse_frontmatter(note_text(bytes));
  ImportedDocument doc;
  // The title is worked out from the front matter and body while both are still in place; the
  // moves below empty them, so this line must come first.
  doc.title = note_title(front.metadata, front.body, file_name);
  doc.relative_path = std::move(relative_path);
  doc.content = std::move(front.body);
  doc.metadata = std::move(front.metadata);
  return doc;
}

FolderRules markdown_rules() {
  return {[](std::string_view name) { return name.starts_with(".") || name == "node_modules"; },
          classify_note_file};
}

FlatArchiveRules markdown_archive_rules() {
  return {ArchiveFormat::zip, archive_error_texts("zip"), classify_note_file,
          [](std::string_view bytes, const std::string& name) {
            // An entry's name is its whole path inside the archive: it is kept as the relative
            // path, and its last component alone serves the title.
            return document_from(bytes, name, last_component(name));
          }};
}

enum class SourceKind { folder, archive };

Result<SourceKind> classify_source(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // An error while reading the status, such as a parent folder that may not be entered, is
  // reported as a missing path too.
  if (ec || !fs::exists(status)) return fail("Selected source path does not exist");
  // `is_zip_file` asks for a regular file, so a folder named "notes.zip" falls through to the next
  // test and is read as a folder.
  if (is_zip_file(path)) return SourceKind::archive;
  if (fs::is_directory(status)) return SourceKind::folder;
  return fail("Source path must be a directory or .zip archive");
}

}  // namespace

FileClass classify_note_file(std::string_view name) {
  const std::string extension = to_lower_full(extension_of(name));
  if (extension == "md" || extension == "markdown" || extension == "txt")
    return FileClass::document;
  return is_attachment_path(name) ? FileClass::attachment : FileClass::other;
}

bool is_zip_file(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const std::string_view extension = extension_of(path);
  // Setting bit 0x20 turns an ASCII capital into its small letter ('Z' 0x5A becomes 0x7A), so no
  // lowered copy is needed. The size test comes first and guards the three index reads.
  return extension.size() == 3 && (extension[0] | 0x20) == 'z' && (extension[1] | 0x20) == 'i' &&
         (extension[2] | 0x20) == 'p';
}

Result<ImportScanSummary> MarkdownImporter::scan(const std::string& path) const {
  auto kind = classify_source(path);
  if (!kind) return kind.error();
  if (*kind == SourceKind::archive) return scan_flat_archive(path, markdown_archive_rules());
  return summary_of(walk_folder(path, markdown_rules()));
}

Result<ParsedSource> MarkdownImporter::parse(const std::string& path,
                                             const ProgressSink& progress) const {
  auto kind = classify_source(path);
  if (!kind) return kind.error();
  if (*kind == SourceKind::archive)
    return parse_flat_archive(path, markdown_archive_rules(), caps_, progress);
  // The walk is finished before `parse_folder` starts, and the caps given to the constructor limit
  // what is read here; the scan does not use them.
  return parse_folder(walk_folder(path, markdown_rules()), caps_, progress,
                      [](std::string_view bytes, const FolderFile& file) {
                        return document_from(bytes, file.relative.string(),
                                             file.relative.filename().string());
                      });
}

}  // namespace kestry::importer
