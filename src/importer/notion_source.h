// The reader of a Notion export: the ZIP of Markdown pages, CSV databases and the files beside
// them that Notion's "Markdown & CSV" export gives, with the 32-digit ids taken off every name.
//
// Pages keep their text apart from their front matter, with each local image reference pointed
// at "assets/" + the picture's id-free path, so that two pages' own "image.png" stay apart;
// databases become one page holding a Markdown table; attachments are named by their id-free
// path. Notion's download wraps a large export in "Export-…-Part-N.zip" archives: a ".zip" at
// the archive's top level is read one level deep as part of the export, under the same caps; a
// ".zip" inside a page folder is the user's own file and is ignored.
//
// Thread-safety: stateless apart from its caps; any thread.
#pragma once

#include <string>
#include <string_view>

#include "importer/import_source.h"

namespace kestry::importer {

class NotionImporter final : public ImportSource {
 public:
  explicit NotionImporter(ReadCaps caps = {}) : caps_(caps) {}
  Result<ImportScanSummary> scan(const std::string& path) const override;
  Result<ParsedSource> parse(const std::string& path, const ProgressSink& progress) const override;

 private:
  ReadCaps caps_;
};

// Each "![alt](target)" on one line whose target is not "http://", "https://" or "data:" becomes
// "![alt](assets/<target with "%20" as spaces and ids stripped>)".
std::string rewrite_notion_images(std::string_view body);

}  // namespace kestry::importer
