// The one write phase of every import: the reader parses the source into memory, then every
// attachment is stored once (an asset copy, and for pictures a blob and an image-library row)
// and every document becomes a page, in transactions of 100 documents under the workspace
// write lock, each page with its tags, its full-text row and, while mirroring is on, its
// Markdown file.
//
// A vault that is set up, or whose metadata cannot be read, gets no plain file: no asset copy
// and no mirror. Stored attachment names are unique within an import and against different
// files already in the assets folder ("image (1).png"). A cancel takes effect after parsing,
// at the next chunk or at the next document; committed chunks stay, mirror files only follow
// their committed rows.
//
// Thread-safety: runs on the calling thread (a worker of the blocking pool) for the whole
// import; `progress` is called on it, sometimes with the write lock held.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/result.h"
#include "importer/import_records.h"
#include "importer/import_source.h"

namespace kestry::importer {

inline constexpr std::size_t kImportChunkSize = 100;

inline constexpr const char* kImportCancelledMessage = "Import was cancelled by user";
inline constexpr const char* kImportCancelledInWriteMessage =
    "Import was cancelled by user during database write";

// The workspace is the configured one.
Result<ImportResult> write_import_bundle(const ImportSource& importer,
                                         const std::string& source_path,
                                         const std::optional<std::string>& target_subfolder,
                                         const ProgressSink& progress);

}  // namespace kestry::importer
