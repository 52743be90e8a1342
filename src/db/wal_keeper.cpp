#include "db/wal_keeper.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <system_error>

#include "db/connection.h"

namespace kestry::db {
namespace {

std::optional<FileIdentity> identity_of(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

struct Keeper {
  std::mutex mutex;
  std::string file;
  FileIdentity identity;
  // The log and the index the keeper holds, as found under their names when it opened them
  // (none when unseen).
  std::optional<FileIdentity> wal;
  std::optional<FileIdentity> shm;
  std::optional<Connection> conn;
};

// Whether the database file `conn` reads is no longer the one under its name. (SQLite's own
// answer covers the database file only: it keeps no identity of a log.)
bool database_has_moved(const Connection& conn) {
  sqlite3_file* handle = nullptr;
  if (sqlite3_file_control(conn.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &handle) !=
          SQLITE_OK ||
      handle == nullptr || handle->pMethods == nullptr) {
    return false;
  }
  int moved = 0;
  if (handle->pMethods->xFileControl(handle, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) {
    return false;
  }
  return moved != 0;
}

// An index that is not the keeper's: the process keeps reading the one it mapped, but whatever
// maps the file anew after the keeper would read the other copy's.
bool index_replaced(const Keeper& k) { return k.shm && identity_of(k.file + "-shm") != k.shm; }

// A log under the name that is not the one the keeper holds.
bool log_replaced(const Keeper& k) { return identity_of(k.file + "-wal") != k.wal; }

// The other copy's log (when it is the log that was replaced) and index, put where this copy's
// were, are removed: neither is ever opened as this file's. Nothing is lost with them: the other
// copy folds its log into its own file within a second, and its changes reach this copy through
// the op-logs. Kept aside, they would pile up (a service brings one every few edits) and travel
// to every copy.
void remove_incoming_sidecars(const std::string& file, bool log_replaced) {
  std::error_code ec;
  if (log_replaced && std::filesystem::remove(file + "-wal", ec)) {
    std::clog << "[Kestry Database] " << file << "-wal was put in place of this file's log by "
              << "another program; it was removed unread\n";
  }
  std::filesystem::remove(file + "-shm", ec);
}

Keeper& keeper() {
  static Keeper instance;
  return instance;
}

// Takes the keeper's connection out under the lock; callers close it after unlocking, so a
// checkpoint on close never runs under the keeper's mutex (the replaced-file cases close it in
// place: a moved file gets no checkpoint, and a keeper whose log was replaced has just folded it).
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
  const std::optional<FileIdentity> wal = mark_log(file);
  auto opened = Connection::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!opened) return;
  // One read opens the log and takes the shared lock that marks the file as in use.
  if (!opened->execute_batch("SELECT count(*) FROM sqlite_master")) return;
  // The same log under the name before and after the read is the one the keeper opened; a log
  // replaced meanwhile leaves no keeper (the next command makes one).
  if (!wal || mark_log(file) != wal) return;
  // A file put in place meanwhile was opened with this file's log: closed without the
  // checkpoint that would write that log into it.
  if (identity_of(file) != identity || database_has_moved(*opened)) {
    let_go_unfolded(*opened);
    return;
  }
  // The file opened may already differ from the one looked at; then the next command's check
  // lets this keeper go at once.
  k.conn.emplace(std::move(opened).value());
  k.file = file;
  k.identity = *identity;
  k.wal = wal;
  k.shm = identity_of(file + "-shm");
}

void release_wal_keeper_if_replaced(const std::string& file) {
  Keeper& k = keeper();
  std::lock_guard lock(k.mutex);
  if (!k.conn || k.file != file) return;
  if (identity_of(file) != k.identity || database_has_moved(*k.conn)) {
    // SQLite does not checkpoint into a file that has moved, and so leaves its log on disk
    // under the shared name. That log was written for the file that is gone: opened with the
    // new file, its pages would be read as the new file's. It goes with the keeper, under the
    // lock so that no new keeper opens it first.
    take_locked(k).reset();
    std::error_code ec;
    std::filesystem::remove(file + "-wal", ec);
    std::filesystem::remove(file + "-shm", ec);
    return;
  }
  const bool log_gone = log_replaced(k);
  if (!log_gone && !index_replaced(k)) return;
  // The file is ours but its log or index under the name is another copy's. A connection opened
  // now would read its pages from that log at the places this process's index gives for its own
  // (and fold them into the file). This copy's commits still in its own log are reachable only
  // through the keeper's handle: they are folded in first, then the other copy's files are
  // removed and the keeper goes, so that the next connection starts a log and an index of its own.
  (void)sqlite3_wal_checkpoint_v2(k.conn->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                  nullptr);
  remove_incoming_sidecars(file, log_gone);
  take_locked(k).reset();
}

void let_go_unfolded(const Connection& conn) {
  (void)sqlite3_db_config(conn.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

std::optional<FileIdentity> mark_log(const std::string& file) { return identity_of(file + "-wal"); }

bool reads_kept_log(const Connection& conn, const std::string& file,
                    const std::optional<FileIdentity>& before) {
  if (database_has_moved(conn) || !before || mark_log(file) != before) return false;
  Keeper& k = keeper();
  std::lock_guard lock(k.mutex);
  // The keeper's file under the name, now that `conn` has read: `conn` reads it too.
  return k.conn && k.file == file && k.wal == before && identity_of(file) == k.identity &&
         !database_has_moved(*k.conn);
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
