// The reader of plain Markdown and text notes: a folder, or a ZIP archive of one.
//
// Documents are ".md", ".markdown" and ".txt" files (any case), taken as they are apart from
// their front matter; attachments are the files `is_attachment_path` accepts; every other file
// is ignored. A folder is walked without following links, passing over names that begin with
// "." and "node_modules"; an archive passes over unsafe names (with a notice), "__MACOSX" and
// names with a hidden component below the top level.
//
// Thread-safety: stateless apart from its caps; any thread.
#pragma once

#include <string>
#include <string_view>

#include "importer/folder_source.h"
#include "importer/import_source.h"

namespace kestry::importer {

class MarkdownImporter final : public ImportSource {
 public:
  explicit MarkdownImporter(ReadCaps caps = {}) : caps_(caps) {}
  Result<ImportScanSummary> scan(const std::string& path) const override;
  Result<ParsedSource> parse(const std::string& path, const ProgressSink& progress) const override;

 private:
  ReadCaps caps_;
};

// ".md", ".markdown" and ".txt" (any case) are documents; `is_attachment_path` decides the rest.
FileClass classify_note_file(std::string_view name);

// A regular file (links followed) whose extension is "zip" in any ASCII case.
bool is_zip_file(const std::string& path);

}  // namespace kestry::importer
