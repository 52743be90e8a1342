// An owned SQLite connection: opened with one set of flags, closed when dropped.
//
// A connection lives for one operation (no pool) and belongs to one thread at a time: it is
// opened with SQLITE_OPEN_NOMUTEX. Every connection runs with `trusted_schema` off, because
// database copies arrive from other devices through the shared folder and our schema needs
// nothing that setting forbids.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/db_error.h"
#include "db/sql_value.h"
#include "db/kept_statements.h"

struct sqlite3;

namespace kestry::db {

class Statement;

class Connection {
 public:
  // SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX.
  static constexpr int kOpenFlags = 0x8046;

  // Opens a file name or a "file:" URI with the default VFS.
  static DbResult<Connection> open(const std::string& filename, int flags = kOpenFlags);

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  ~Connection() = default;

  sqlite3* handle() const { return db_.get(); }

  // Runs one or more statements; stops at the first that fails and returns its error.
  DbStatus execute_batch(std::string_view sql) const;
  // Runs one statement with parameters to its end; answers the number of rows it changed.
  DbResult<int64_t> execute(std::string_view sql, const Params& params = {}) const;
  DbResult<Statement> prepare(std::string_view sql) const;

  int64_t changes() const;
  // False once SQLite has ended the transaction by itself (some errors roll it back).
  bool in_transaction() const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  explicit Connection(sqlite3* db) : db_(db), cache_(std::make_shared<KeptStatements>()) {}
  std::unique_ptr<sqlite3, Closer> db_;
  // After `db_`, so that its statements are finalized before the connection closes.
  std::shared_ptr<KeptStatements> cache_;
};

// While one lives, counts the statements this thread had refused because their connection is
// query-only (SQLITE_READONLY): how a pass learns, without writing or waiting for the write
// lock, whether it has anything to write. Not nestable.
class ReadOnlyRefusals {
 public:
  ReadOnlyRefusals();
  ~ReadOnlyRefusals();
  ReadOnlyRefusals(const ReadOnlyRefusals&) = delete;
  ReadOnlyRefusals& operator=(const ReadOnlyRefusals&) = delete;
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace kestry::db
