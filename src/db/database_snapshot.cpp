/*
 * Replaces the target with a full backup of the source: the old file is removed, a new one opened,
 * all pages copied in one step and the journal mode then switched.
 */
#include "db/database_snapshot.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <system_error>

namespace kestry::db {
namespace {

struct BackupFinisher {
  void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

}  // namespace

Status write_database_snapshot(const Connection& source, const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::remove(target, ec);
  auto copy = Connection::open(target.string());
  if (!copy) return fail("Failed to create database snapshot: " + copy.message());
  {
    std::unique_ptr<sqlite3_backup, BackupFinisher> backup(
        sqlite3_backup_init(copy->handle(), "main", source.handle(), "main"));
    if (!backup)
      return fail("Failed to start database snapshot: " +
                  std::string(sqlite3_errmsg(copy->handle())));
    // -1 asks for all remaining pages at once; full success is SQLITE_DONE, as SQLITE_OK would
    // mean that pages are left.
    const int stepped = sqlite3_backup_step(backup.get(), -1);
    if (stepped != SQLITE_DONE)
      return fail("Failed to copy database: " + std::string(sqlite3_errstr(stepped)));
  }
  if (auto journal = copy->execute_batch("PRAGMA journal_mode = DELETE;"); !journal)
    return fail("Failed to finish database snapshot: " + journal.message());
  return {};
}

}  // namespace kestry::db
