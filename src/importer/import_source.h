// The reader interface: one implementation per kind of source (a Markdown folder or archive,
// and the other applications' exports).
//
// A reader is pure: it reads only the path it is given, touches no database, no workspace and
// no cancel flag, and holds no state. What it keeps in memory is bounded by its read caps: a
// file over its cap is passed over with a notice, and once the bytes held reach the total cap
// the rest of the source is passed over under one notice.
//
// Thread-safety: `scan` and `parse` may run on any thread; `progress` is called on that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/result.h"
#include "importer/import_records.h"

namespace kestry::importer {

using ProgressSink = std::function<void(ImportProgress)>;

struct ReadCaps {
  uint64_t note_bytes = uint64_t{64} << 20;
  uint64_t attachment_bytes = uint64_t{512} << 20;
  uint64_t total_bytes = uint64_t{4} << 30;
};

class ImportSource {
 public:
  virtual ~ImportSource() = default;
  // What an import of `path` would bring, for the confirmation dialog.
  virtual Result<ImportScanSummary> scan(const std::string& path) const = 0;
  // The whole source read into memory; `progress` hears of each item as it is handled.
  virtual Result<ParsedSource> parse(const std::string& path, const ProgressSink& progress) const = 0;
};

}  // namespace kestry::importer
