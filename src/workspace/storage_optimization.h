// Storage optimisation: inline pictures ("data:image/..." texts) in page content and image rows
// move into the blob store, the changed pages are re-indexed, and the database is compacted.
//
// Thread-safety: takes `workspace_write_lock` itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "db/connection.h"

namespace kestry::workspace {

struct StorageOptimizationReport {
  uint64_t migrated_pages_count = 0;
  bool vacuumed = true;
  uint64_t initial_size_bytes = 0;
  uint64_t final_size_bytes = 0;
  uint64_t saved_bytes = 0;  // initial minus final, 0 when the file did not shrink

  bool operator==(const StorageOptimizationReport&) const = default;
};

// Keys: migratedNotesCount, vacuumed, initialSizeBytes, finalSizeBytes, savedBytes.
Json to_json(const StorageOptimizationReport& report);

// Fails only when the database cannot be opened. With no workspace given, the blob store has
// no folder to write to and every text stays as it is. Sizes are of the database file (0 when
// it cannot be examined), measured after the write-ahead log has been folded back into it.
Result<StorageOptimizationReport> migrate_inline_images_and_vacuum(
    const std::optional<std::string>& workspace);

// The same for a writer that has just added to the database (an import), on its connection
// (outside any transaction), whose cache still holds what it wrote: the free pages are given
// back and the log folded in as above, while the file is rebuilt only when a picture moved out
// or free pages are left without it (db::compact_database_if_needed); `vacuumed` tells which.
StorageOptimizationReport migrate_inline_images_and_reclaim(
    const std::optional<std::string>& workspace, const db::Connection& conn);

}  // namespace kestry::workspace
