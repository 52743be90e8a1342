// The shape every planner writer shares: the workspace write lock, a connection of its own and
// one immediate transaction, committed by the writer; and the secondary writes whose failure
// the command accepts.
//
// Thread-safety: runs on the caller's thread; the connection is the caller's.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "common/result.h"
#include "db/connection.h"
#include "db/local_op_log.h"
#include "db/recorded_write.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"

namespace kestry::planner {

// Success unless SQLite ended the transaction with the failure, which the command must not
// outlive: later writes would run outside it.
inline Status accepting_failure(const db::Connection& conn, const db::DbStatus&) {
  if (auto open = db::transaction_still_open(conn); !open) return fail(open.message());
  return {};
}

// Runs `write(conn)` (answering Result<T>) under the lock in one immediate transaction; on
// success commits, runs `committed(conn)` (what follows a made change, such as recording its
// sync operation) and marks the encrypted image dirty, all while the lock is held.
template <class F, class After>
auto write_in_transaction(const std::string& root, F&& write, After&& committed)
    -> decltype(write(std::declval<const db::Connection&>())) {
  db::WorkspaceWriteLock lock;
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  auto tx = db::Transaction::begin(*conn, db::TransactionMode::immediate);
  if (!tx) return fail(tx.message());
  auto answer = write(*conn);
  if (!answer) return answer;
  if (auto made = tx->commit(); !made) return fail(made.message());
  committed(*conn);
  db::mark_vault_dirty();
  return answer;
}

using db::write_recorded;

template <class F>
auto write_in_transaction(const std::string& root, F&& write)
    -> decltype(write(std::declval<const db::Connection&>())) {
  return write_in_transaction(root, std::forward<F>(write), [](const db::Connection&) {});
}

}  // namespace kestry::planner
