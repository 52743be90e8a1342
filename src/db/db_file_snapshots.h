// The database files this process wrote itself, so that its own writes are never taken for
// outside changes: a file's size and modification time as last written or merged here.
//
// Only the encrypted image writer, its loader and the merge of a replaced file record entries,
// so a plain workspace whose file was never written as an image here never counts as replaced
// (its changes arrive through the op-logs).
//
// Thread-safety: callable from any thread; the record is guarded by its own mutex, held for one
// look-up or one insertion.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestry::db {

struct DbFileSnapshot {
  uint64_t size = 0;
  uint64_t modified_ms = 0;  // whole milliseconds since the Unix epoch; 0 before 1970
  bool operator==(const DbFileSnapshot&) const = default;
};

// Nothing when the file's metadata cannot be read.
std::optional<DbFileSnapshot> read_db_file_meta(const std::filesystem::path& path);

// Remembers the file as it is now; a file that cannot be examined is not recorded.
void record_db_file_snapshot(const std::filesystem::path& path);

// The workspace's `.kestry/kestry.db` differs from what this process last recorded of it.
// False for an empty or missing file and for a file never recorded.
bool db_file_changed_externally(const std::string& workspace);

}  // namespace kestry::db
