#include "db/foreign_wal.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <system_error>

#include "db/connection.h"
#include "db/query.h"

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

bool has_workspace_tables(const Connection& conn) {
  return query_row_exists(conn, kHasWorkspaceTables, {}).ok();
}

}  // namespace

void set_aside_foreign_wal(const fs::path& db_file) {
  const fs::path wal = with_suffix(db_file, "-wal");
  std::error_code ec;
  if (!fs::is_regular_file(wal, ec) || fs::file_size(wal, ec) == 0 || ec) return;
  const std::string stamp = now_ms();
  fs::copy_file(wal, with_suffix(db_file, "-wal." + stamp), ec);

  bool had_tables = false;
  {
    auto without = Connection::open(file_uri(db_file, "?immutable=1"),
                                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
    had_tables = without && has_workspace_tables(*without);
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
    auto check = query_row_first_text(*with, sql, {});
    foreign = (had_tables && !has_workspace_tables(*with)) || !check || *check != "ok";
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
