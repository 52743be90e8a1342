// The statements of one remote entry's apply, and whether the entry may be marked applied.
//
// Applying another device's operation runs statement by statement, and a statement that fails
// for a lasting reason (a constraint, a malformed value) is dropped while the next one runs: the
// entry is as applied as it can be and is marked so. A transient failure (busy, locked, disk
// full, I/O, out of memory) is different: the entry's savepoint rolls back and the entry stays
// unmarked, so that the next pass applies it whole. Once one has happened the step runs nothing
// more, and its reads answer "no row" without asking, since a decision taken on a read that
// could not be made would write the wrong thing.
//
//   ApplyStep step(conn, entry_label);
//   step.run("DELETE FROM tasks WHERE id = ?1", {id});
//   auto row = step.read(query_row_first_text(step.conn(), sql, {id}));   // nothing on failure
//   if (step.stopped()) ... roll back, leave unmarked
//
// The statements themselves live in the row files of the database layer; sync decides which run.
//
// Thread-safety: one step per apply, on the apply's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/query.h"
#include "db/sql_value.h"
#include "db/statement_cache.h"

namespace kestry::db {

// Busy, locked, full, I/O and out-of-memory failures: those a later attempt may not meet.
bool is_transient_failure(const DbError& error);

class ApplyStep {
 public:
  // `label` names the entry in the log lines of dropped statements ("dev_x#12"). With a
  // `cache` (one per pass, on the same connection) `run` and `query` reuse its statements.
  ApplyStep(const Connection& conn, std::string label, StatementCache* cache = nullptr);

  const Connection& conn() const { return conn_; }

  // A one-row read through the cache (or a statement prepared for it), as `read` takes it.
  template <class F>
  std::optional<RowRecord<F>> query(std::string_view sql, const Params& params, F&& reader) {
    if (stopped_) return std::nullopt;
    if (cache_) return read(cache_->query_row(sql, params, std::forward<F>(reader)));
    return read(db::query_row(conn_, sql, params, std::forward<F>(reader)));
  }
  bool stopped() const { return stopped_; }

  // Runs one write; nothing once stopped. A lasting failure is logged and dropped.
  void run(std::string_view sql, const Params& params = {});

  // The outcome of a write made elsewhere (a bookkeeping helper's), treated as `run` treats its
  // own.
  void note(const DbStatus& done);

  // The value of a read, or nothing when it failed or the step has stopped; a transient failure
  // stops the step. "No rows" is no failure.
  template <class T>
  std::optional<T> read(DbResult<T> done) {
    if (stopped_) return std::nullopt;
    if (done) return std::move(done).value();
    if (!done.error().is_no_rows() && is_transient_failure(done.error())) stop(done.error());
    return std::nullopt;
  }

  // A read that answers whether a row exists; false when stopped or failed.
  bool exists(const DbStatus& done);

 private:
  void stop(const DbError& error);

  const Connection& conn_;
  StatementCache* cache_;
  std::string label_;
  bool stopped_ = false;
};

}  // namespace kestry::db
