#include "db/wal_keeper.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "db/connection.h"

namespace kestry::db {
namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

struct Keeper {
  std::mutex mutex;
  std::string file;
  FileIdentity identity;
  std::optional<Connection> conn;
};

Keeper& keeper() {
  static Keeper instance;
  return instance;
}

// Takes the keeper's connection out under the lock; callers close it after unlocking, so a
// checkpoint on close never runs under the keeper's mutex (a moved file gets no checkpoint, so
// the replaced-file case closes it in place).
std::optional<Connection> take_locked(Keeper& k) {
  std::optional<Connection> taken = std::move(k.conn);
  k.conn.reset();
  k.file.clear();
  return taken;
}

}  // namespace

void keep_wal_open(const std::string& file) {
  Keeper& k = keeper();
  std::optional<Connection> previous;
  std::lock_guard lock(k.mutex);
  if (k.conn && k.file == file) return;
  previous = take_locked(k);
  const std::optional<FileIdentity> identity = identity_of(file);
  if (!identity) return;
  auto opened = Connection::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!opened) return;
  // One read opens the log and takes the shared lock that marks the file as in use.
  if (!opened->execute_batch("SELECT count(*) FROM sqlite_master")) return;
  // The file opened may already differ from the one looked at; then the next command's check
  // lets this keeper go at once.
  k.conn.emplace(std::move(opened).value());
  k.file = file;
  k.identity = *identity;
}

void release_wal_keeper_if_replaced(const std::string& file) {
  Keeper& k = keeper();
  std::lock_guard lock(k.mutex);
  if (!k.conn || k.file != file) return;
  if (identity_of(file) == k.identity) return;
  // SQLite does not checkpoint into a file that has moved, and so leaves its log on disk
  // under the shared name. That log was written for the file that is gone: opened with the new
  // file, its pages would be read as the new file's. It goes with the keeper, under the lock so
  // that no new keeper opens it first.
  take_locked(k).reset();
  std::error_code ec;
  std::filesystem::remove(file + "-wal", ec);
  std::filesystem::remove(file + "-shm", ec);
}

void release_wal_keeper() {
  Keeper& k = keeper();
  std::optional<Connection> closing;
  std::lock_guard lock(k.mutex);
  closing = take_locked(k);
}

std::optional<std::string> kept_wal_file() {
  Keeper& k = keeper();
  std::lock_guard lock(k.mutex);
  if (!k.conn) return std::nullopt;
  return k.file;
}

}  // namespace kestry::db
