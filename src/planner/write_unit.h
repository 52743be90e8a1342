// The shape every planner writer shares: a secondary write whose failure the command accepts,
// inside the command's transaction.
//
// Thread-safety: runs on the caller's connection.
#pragma once

#include "common/result.h"
#include "db/connection.h"
#include "db/transaction.h"

namespace kestry::planner {

// Success unless SQLite ended the transaction with the failure, which the command must not
// outlive: later writes would run outside it.
inline Status accepting_failure(const db::Connection& conn, const db::DbStatus&) {
  if (auto open = db::transaction_still_open(conn); !open) return fail(open.message());
  return {};
}

}  // namespace kestry::planner
