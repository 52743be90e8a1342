/*
 * Keeps a process-wide map from file path to the last recorded size and modification time, and
 * compares a workspace's database file against it. The file is examined before the mutex is taken,
 * so a slow disk does not hold up other threads. Entries are added or overwritten, never removed.
 */
#include "db/db_file_snapshots.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "db/workspace_location.h"

namespace kestry::db {
namespace {

struct Snapshots {
  std::mutex mutex;
  std::map<std::string, DbFileSnapshot> files;
};

Snapshots& snapshots() {
  static Snapshots instance;
  return instance;
}

std::filesystem::path workspace_db_file(const std::string& workspace) {
  return std::filesystem::path(workspace) / kKestryDirName / kDbFileName;
}

}  // namespace

std::optional<DbFileSnapshot> read_db_file_meta(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  DbFileSnapshot snapshot;
  snapshot.size = static_cast<uint64_t>(info.st_size);
  if (info.st_mtim.tv_sec >= 0) {
    // Nanoseconds are cut to whole milliseconds: 5 s and 250999999 ns give 5250, so two writes
    // within one millisecond that leave the same size look equal.
    snapshot.modified_ms = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000 +
                           static_cast<uint64_t>(info.st_mtim.tv_nsec) / 1000000;
  }
  return snapshot;
}

void record_db_file_snapshot(const std::filesystem::path& path) {
  auto snapshot = read_db_file_meta(path);
  if (!snapshot) return;
  std::lock_guard lock(snapshots().mutex);
  // The key is the path's text as given: `db_file_changed_externally` finds the entry only when it
  // was recorded under the same spelling.
  snapshots().files[path.string()] = *snapshot;
}

bool db_file_changed_externally(const std::string& workspace) {
  const std::filesystem::path file = workspace_db_file(workspace);
  auto now = read_db_file_meta(file);
  if (!now || now->size == 0) return false;
  std::lock_guard lock(snapshots().mutex);
  auto known = snapshots().files.find(file.string());
  return known != snapshots().files.end() && known->second != *now;
}

}  // namespace kestry::db
