/*
 * Picks the archive format from the path's extension, bundles it with error texts and two
 * callbacks, and leaves the walk to the shared flat archive code. Scan and parse build the same
 * rules, so both sort entries into documents and attachments alike. Each note's bytes pass through
 * bear_joplin_document, where each step works on what the one before left over.
 */
#include "importer/bear_joplin_source.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/unicode.h"
#include "importer/attachment_types.h"
#include "importer/flat_archive.h"
#include "importer/front_matter.h"
#include "importer/hashtags.h"
#include "importer/joplin_metadata.h"
#include "importer/markdown_source.h"
#include "importer/note_text.h"
#include "importer/path_parts.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace {

Status check_exists(const std::string& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (ec) return fail("Selected Bear/Joplin archive file does not exist");
  return {};
}

FlatArchiveRules archive_rules(const std::string& path) {
  FlatArchiveRules rules;
  if (is_tar_archive_path(path)) {
    rules.format = ArchiveFormat::tar;
    rules.texts = {"Failed to open .jex/tar archive: ", "Failed to read archive entries: "};
  } else {
    // The format stays at its default, zip.
    rules.texts = {"Failed to open archive: ", "Failed to read zip archive: "};
  }
  rules.classify = classify_note_file;
  rules.make_document = bear_joplin_document;
  return rules;
}

}  // namespace

bool is_tar_archive_path(std::string_view path) {
  const std::string extension = to_lower_full(extension_of(path));
  return extension == "jex" || extension == "tar";
}

ImportedDocument bear_joplin_document(std::string_view bytes, const std::string& entry_name) {
  // The Joplin block is cut first, so that its lines reach neither the hashtag search nor the
  // title.
  JoplinItem item = split_joplin_metadata(note_text(bytes));
  FrontMatter front = parse_frontmatter(item.body);
  // try_emplace leaves a key that the front matter has already set, so a Joplin value only fills a
  // gap.
  for (auto& [key, value] : item.metadata) front.metadata.try_emplace(key, std::move(value));
  extract_hashtags(front.body, front.metadata);
  ImportedDocument doc;
  // Has to come before the moves below, which take away the body and metadata it reads.
  doc.title = note_title(front.metadata, front.body, last_component(entry_name));
  doc.relative_path = entry_name;
  doc.content = std::move(front.body);
  doc.metadata = std::move(front.metadata);
  return doc;
}

Result<ImportScanSummary> BearJoplinImporter::scan(const std::string& path) const {
  if (auto exists = check_exists(path); !exists) return exists.error();
  return scan_flat_archive(path, archive_rules(path));
}

Result<ParsedSource> BearJoplinImporter::parse(const std::string& path,
                                               const ProgressSink& progress) const {
  if (auto exists = check_exists(path); !exists) return exists.error();
  return parse_flat_archive(path, archive_rules(path), caps_, progress);
}

}  // namespace kestry::importer
