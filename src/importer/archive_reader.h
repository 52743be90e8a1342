// The one way the importers read archives: libarchive, from the file itself, never extracting
// anything to disk.
//
// ZIP goes through the seekable reader, which reads the central directory (ZIP64 included) and
// yields the entries in the order of their local headers, each under the name its local header
// gives; an entry whose local header another entry already claimed is not yielded twice. Tar is
// read without decompression filters. Entry data is read in pieces and counted as it inflates,
// so a declared size is never trusted and a reader stops at its cap. Links are entries like any
// other: their own bytes (normally none) are their data, and nothing is followed.
//
// Names: see entry_names.h; a tar name that is not UTF-8 gets U+FFFD for its bad bytes.
//
// Thread-safety: one call reads one archive on the calling thread (which reads names in a
// UTF-8 locale of its own for the duration); calls on different threads are independent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "importer/capped_read.h"

namespace kestry::importer {

enum class ArchiveFormat { zip, tar };
enum class EntryKind { directory, file };

class ArchiveEntry {
 public:
  virtual ~ArchiveEntry() = default;
  virtual const std::string& name() const = 0;
  virtual EntryKind kind() const = 0;
  // The entry's bytes, read no further than past `cap`. A failure is the archive's error text.
  virtual Result<EntryData> read(uint64_t cap) = 0;
};

// The texts an error begins with: `open` before the system's text when the file cannot be
// opened, `read` before the reader's text when not even the first header (for ZIP the central
// directory) can be read.
struct ArchiveErrorTexts {
  std::string open;
  std::string read;
};

// "Failed to open <label> archive: ", "Failed to read <label> archive: ".
ArchiveErrorTexts archive_error_texts(const std::string& label);

using EntryVisitor = std::function<Status(ArchiveEntry&)>;

// Calls `visit` for each entry in the archive's order; `visit`'s error ends the walk and is
// returned. Errors: `texts.open` + the OS error, `texts.read` + the reader's text for the first
// header, and the reader's own text when a later entry's record cannot be read.
Status for_each_archive_entry(const std::string& path, ArchiveFormat format,
                              const ArchiveErrorTexts& texts, const EntryVisitor& visit);

// The same over an archive held in memory (an archive inside another); `bytes` must outlive
// the call.
Status for_each_archive_entry_in(std::string_view bytes, ArchiveFormat format,
                                 const ArchiveErrorTexts& texts, const EntryVisitor& visit);

// The number of entries, from their headers alone.
Result<uint64_t> count_archive_entries(const std::string& path, ArchiveFormat format,
                                       const ArchiveErrorTexts& texts);
Result<uint64_t> count_archive_entries_in(std::string_view bytes, ArchiveFormat format,
                                          const ArchiveErrorTexts& texts);

}  // namespace kestry::importer
