/*
 * Runs an entry's statements one after another and sorts each failure by its SQLite code.
 * Everything leads to one flag, stopped_, which stop() sets and nothing here clears, so a stopped
 * step stays stopped and a new apply needs a new object.
 */
#include "db/apply_step.h"

#include <sqlite3.h>

#include <cstdio>

namespace kestry::db {

bool is_transient_failure(const DbError& error) {
  // Codes of other kinds are not SQLite result codes, so they count as lasting.
  if (error.kind != DbErrorKind::sqlite) return false;
  switch (error.code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

ApplyStep::ApplyStep(const Connection& conn, std::string label, StatementCache* cache)
    : conn_(conn), cache_(cache), label_(std::move(label)) {}

void ApplyStep::run(std::string_view sql, const Params& params) {
  if (stopped_) return;
  note(status_of(cache_ ? cache_->execute(sql, params) : conn_.execute(sql, params)));
}

void ApplyStep::note(const DbStatus& done) {
  if (stopped_ || done) return;
  if (is_transient_failure(done.error())) {
    stop(done.error());
    return;
  }
  std::fprintf(stderr, "[sync] %s: a statement failed and was dropped: %s\n", label_.c_str(),
               done.error().message.c_str());
}

bool ApplyStep::exists(const DbStatus& done) {
  if (stopped_) return false;
  if (done) return true;
  // A missing row is a plain false and the step goes on. A lasting read error also gives false,
  // without a log line.
  if (!done.error().is_no_rows() && is_transient_failure(done.error())) stop(done.error());
  return false;
}

void ApplyStep::stop(const DbError& error) {
  stopped_ = true;
  std::fprintf(stderr, "[sync] %s: stopped by %s; it is applied again by the next pass\n",
               label_.c_str(), error.message.c_str());
}

}  // namespace kestry::db
