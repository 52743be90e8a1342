/*
 * Keeps one process-wide map from file path to byte offset, reached through a single accessor and
 * locked for each operation.
 */
#include "sync/oplog_read_positions.h"

#include <map>
#include <mutex>
#include <string>

namespace kestry::sync {
namespace {

struct Positions {
  std::mutex mutex;
  std::map<std::string, std::uint64_t> by_path;
};

Positions& positions() {
  static Positions instance;
  return instance;
}

}  // namespace

std::optional<std::uint64_t> oplog_read_position(const std::filesystem::path& file) {
  auto& p = positions();
  std::lock_guard lock(p.mutex);
  // The key is the path's text as given, so two spellings of one file are separate entries.
  const auto at = p.by_path.find(file.string());
  if (at == p.by_path.end()) return std::nullopt;
  return at->second;
}

void set_oplog_read_position(const std::filesystem::path& file, std::uint64_t position) {
  auto& p = positions();
  std::lock_guard lock(p.mutex);
  p.by_path[file.string()] = position;
}

void clear_oplog_read_positions() {
  auto& p = positions();
  // Declared before the lock, so the old entries are freed after the mutex is released.
  std::map<std::string, std::uint64_t> dropped;
  std::lock_guard lock(p.mutex);
  p.by_path.swap(dropped);
}

}  // namespace kestry::sync
