// Reading a file or an entry whole, but never past a cap: the bytes are counted as they
// arrive, so a size declared beforehand (a file's, an archive entry's) is never trusted.
//
// Thread-safety: pure functions, apart from the file read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kestry::importer {

struct EntryData {
  std::string bytes;
  bool over_cap = false;  // more than the cap arrived; `bytes` is then empty
};

// Appends `piece` while the whole stays within `cap`; past it, drops everything, marks the data
// over its cap and answers false (stop reading).
bool append_within_cap(EntryData& data, std::string_view piece, uint64_t cap);

// A file of a source folder, read in pieces; links are not followed.
Result<EntryData> read_file_capped(const std::string& path, uint64_t cap);

}  // namespace kestry::importer
