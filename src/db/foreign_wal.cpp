#include "db/foreign_wal.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <system_error>

#include "db/connection.h"
#include "db/query.h"
#include "platform/file_locks.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHasWorkspaceTables =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pages'";

std::string now_ms() {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

fs::path with_suffix(const fs::path& file, const std::string& suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

// An URI of the file; "?" and "#" in a path would end it early.
std::string file_uri(const fs::path& file, const char* query) {
  std::string uri = "file:";
  for (char c : fs::absolute(file).string()) {
    if (c == '?') uri += "%3f";
    else if (c == '#') uri += "%23";
    else if (c == '%') uri += "%25";
    else uri += c;
  }
  return uri + query;
}

// Files up to this size are checked whole; a larger one gets the quicker check of its pages alone,
// which misses an index that no longer matches its table.
constexpr std::uintmax_t kWholeCheckBytes = 256ull << 20;

// A read that failed because the file's pages do not hold together speaks against the log; one
// that failed for any other reason (the file busy, out of memory) says nothing about it.
bool is_damage(const DbError& error) {
  return error.code == SQLITE_CORRUPT || error.code == SQLITE_NOTADB;
}

enum class Verdict { sound, damaged, unknown };

Verdict workspace_tables(const Connection& conn) {
  const DbStatus found = query_row_exists(conn, kHasWorkspaceTables, {});
  if (found) return Verdict::sound;
  if (found.error().is_no_rows() || is_damage(found.error())) return Verdict::damaged;
  return Verdict::unknown;
}

Verdict integrity(const Connection& conn, const char* sql) {
  const DbResult<std::string> check = query_row_first_text(conn, sql, {});
  if (check) return *check == "ok" ? Verdict::sound : Verdict::damaged;
  return is_damage(check.error()) ? Verdict::damaged : Verdict::unknown;
}

}  // namespace

void set_aside_foreign_wal(const fs::path& db_file) {
  const fs::path wal = with_suffix(db_file, "-wal");
  std::error_code ec;
  if (!fs::is_regular_file(wal, ec) || fs::file_size(wal, ec) == 0 || ec) return;
  // A log another process is writing is that process's own; moving it would lose its commits.
  if (platform::is_locked_by_another_process(with_suffix(db_file, "-shm"))) return;
  const std::string stamp = now_ms();
  fs::copy_file(wal, with_suffix(db_file, "-wal." + stamp), ec);

  bool had_tables = false;
  {
    auto without = Connection::open(file_uri(db_file, "?immutable=1"),
                                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
    had_tables = without && workspace_tables(*without) == Verdict::sound;
  }
  bool foreign = false;
  {
    auto with = Connection::open(db_file.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (!with) return;  // the normal open reports what is wrong
    (void)sqlite3_db_config(with->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // An older log of the file's own copy, carried back after the file took in its pages, puts
    // old pages over newer ones: every page reads, but the indexes no longer match the tables.
    const std::uintmax_t size = fs::file_size(db_file, ec);
    const char* sql =
        !ec && size <= kWholeCheckBytes ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    foreign = (had_tables && workspace_tables(*with) == Verdict::damaged) ||
              integrity(*with, sql) == Verdict::damaged;
  }
  if (!foreign) return;
  const fs::path aside = with_suffix(db_file, "-wal.foreign." + stamp);
  fs::rename(wal, aside, ec);
  if (ec) {
    std::clog << "[Kestry Database] " << wal.string()
              << " belongs to another database and could not be moved aside: " << ec.message()
              << '\n';
    return;
  }
  std::error_code ignored;
  fs::remove(with_suffix(db_file, "-shm"), ignored);
  std::clog << "[Kestry Database] " << wal.string()
            << " belongs to another database; it was moved to " << aside.string() << '\n';
}

}  // namespace kestry::db
