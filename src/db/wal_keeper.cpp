#include "db/wal_keeper.h"

#include <sqlite3.h>

#include <mutex>
#include <optional>

#include "db/connection.h"

namespace kestry::db {
namespace {

struct Keeper {
  std::mutex mutex;
  std::string file;
  std::optional<Connection> conn;
};

Keeper& keeper() {
  static Keeper instance;
  return instance;
}

}  // namespace

void keep_wal_open(const std::string& file) {
  Keeper& k = keeper();
  std::lock_guard lock(k.mutex);
  if (k.conn && k.file == file) return;
  std::optional<Connection> previous = std::move(k.conn);
  k.conn.reset();
  k.file.clear();
  auto opened = Connection::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!opened) return;
  // One read opens the log and takes the shared lock that marks the file as in use.
  if (!opened->execute_batch("SELECT count(*) FROM sqlite_master")) return;
  k.conn.emplace(std::move(opened).value());
  k.file = file;
}

void release_wal_keeper() {
  Keeper& k = keeper();
  std::optional<Connection> closing;
  {
    std::lock_guard lock(k.mutex);
    closing = std::move(k.conn);
    k.conn.reset();
    k.file.clear();
  }
}

}  // namespace kestry::db
