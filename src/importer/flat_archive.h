// The scan and parse of an archive whose entries become documents and attachments as they are
// named (the Markdown ZIP, Bear and Joplin archives): one walk of the archive layer, the entry
// rules of archive_entry_rules.h and the read caps.
//
// Progress: a ZIP is counted first and reports entry i of n; a tar stream is not counted, so
// it reports k of k + 1 at 50 %. Errors: a ZIP entry that cannot be read ends the whole walk
// with the reader's text; in a tar stream only a failure before the first entry does, later
// damage ends the walk keeping what was read.
//
// Thread-safety: pure functions over the file, on the calling thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "importer/archive_reader.h"
#include "importer/folder_source.h"
#include "importer/import_source.h"

namespace kestry::importer {

struct FlatArchiveRules {
  ArchiveFormat format = ArchiveFormat::zip;
  ArchiveErrorTexts texts;
  std::function<FileClass(std::string_view name)> classify;
  // One document from a note entry's bytes (empty when they could not be read).
  std::function<ImportedDocument(std::string_view bytes, const std::string& name)> make_document;
};

Result<ImportScanSummary> scan_flat_archive(const std::string& path, const FlatArchiveRules& rules);

Result<ParsedSource> parse_flat_archive(const std::string& path, const FlatArchiveRules& rules,
                                        const ReadCaps& caps, const ProgressSink& progress);

}  // namespace kestry::importer
