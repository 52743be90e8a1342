// The reader of Bear and Joplin archives: a Joplin export (".jex") or any ".tar" through the tar
// reader, every other file (Bear's ZIP of text bundles, ".bear2bk", ".textpack") through the ZIP
// reader; the kind is told by the extension alone.
//
// Each ".md", ".markdown" or ".txt" entry is a page under its path as stored, and attachments
// keep their whole path, so each text bundle's "assets/" pictures stay its own. Every note
// loses Joplin's trailing metadata block (four of its keys become metadata, below the front
// matter's) and has its Bear hashtags added to "tags". Joplin's notebooks, tags and resource
// links are not rebuilt.
//
// Thread-safety: stateless apart from its caps; any thread.
#pragma once

#include <string>
#include <string_view>

#include "importer/import_records.h"
#include "importer/import_source.h"

namespace kestry::importer {

class BearJoplinImporter final : public ImportSource {
 public:
  explicit BearJoplinImporter(ReadCaps caps = {}) : caps_(caps) {}
  Result<ImportScanSummary> scan(const std::string& path) const override;
  Result<ParsedSource> parse(const std::string& path, const ProgressSink& progress) const override;

 private:
  ReadCaps caps_;
};

// "jex" or "tar" in any case.
bool is_tar_archive_path(std::string_view path);

// One note entry's document: Joplin block cut, front matter read, hashtags collected.
ImportedDocument bear_joplin_document(std::string_view bytes, const std::string& entry_name);

}  // namespace kestry::importer
