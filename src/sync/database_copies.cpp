#include "sync/database_copies.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "db/db_file_snapshots.h"
#include "db/db_image.h"
#include "db/external_change_detection.h"
#include "db/workspace_location.h"
#include "sync/database_copy_merge.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;

enum class CopyState { unreadable, empty, unopened, merged_in_part, merged_whole };

struct CopyMerge {
  CopyState state = CopyState::unreadable;
  std::uint64_t changed = 0;
};

CopyMerge merge_file(const fs::path& file, const db::Connection& live, ImageKey key) {
  auto read = read_file_if_present(file);
  if (!read || !*read) return {};
  const std::string& bytes = (*read)->bytes;
  if (bytes.empty()) return {CopyState::empty};
  auto copy =
      db::open_db_image({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, key);
  if (!copy) return {CopyState::unopened};
  const CopyMergeOutcome merged = merge_database_copy(live, *copy);
  return {merged.whole ? CopyState::merged_whole : CopyState::merged_in_part, merged.changed};
}

}  // namespace

std::uint64_t merge_replaced_db_file(const std::string& workspace, const db::Connection& live,
                                     ImageKey key) {
  if (!db::db_file_changed_externally(workspace)) return 0;
  // Recorded first, so that one outside change is merged once; the path is built as the
  // detection builds it.
  const fs::path file = fs::path(workspace) / db::kKestryDirName / db::kDbFileName;
  db::record_db_file_snapshot(file);
  return merge_file(file, live, key).changed;
}

std::uint64_t merge_db_conflict_copies(const std::string& workspace, const db::Connection& live,
                                       ImageKey key) {
  const fs::path folder = fs::path(workspace) / db::kKestryDirName;
  std::error_code failed;
  std::vector<fs::path> copies;
  for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    // A link is passed over: only files that live in the folder are read and deleted.
    std::error_code unknown;
    if (it->symlink_status(unknown).type() != fs::file_type::regular) continue;
    if (db::is_database_copy_name(it->path().filename().string())) copies.push_back(it->path());
  }
  std::uint64_t total = 0;
  for (const fs::path& file : copies) {
    const CopyMerge merged = merge_file(file, live, key);
    total += merged.changed;
    // A copy still arriving, sealed with another key or damaged stays, as does one whose merge
    // stopped part-way: the next ingest tries it again.
    if (merged.state == CopyState::empty || merged.state == CopyState::merged_whole) {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  }
  return total;
}

}  // namespace kestry::sync
