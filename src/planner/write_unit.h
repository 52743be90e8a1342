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
  std::lock_guard lock(db::workspace_write_lock());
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

// As `write_in_transaction`, with the change's sync operation recorded inside the transaction:
// `operation(conn)` names it once `write` has succeeded (nothing: no change to record). A failed
// recording rolls the whole change back and answers its error, and a failed commit takes the
// recorded frame off the op-log again, so no change is stored that does not travel.
template <class F, class Operation>
auto write_recorded(const std::string& root, F&& write, Operation&& operation)
    -> decltype(write(std::declval<const db::Connection&>())) {
  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  auto tx = db::Transaction::begin(*conn, db::TransactionMode::immediate);
  if (!tx) return fail(tx.message());
  auto answer = write(*conn);
  if (!answer) return answer;
  db::LocalOpRecord recorded;
  if (std::optional<db::WorkspaceOp> op = operation(*conn)) {
    auto held = db::record_local_op_held(root, *conn, *op);
    if (!held) return fail(held.message());
    recorded = std::move(*held);
  }
  if (auto made = tx->commit(); !made) return fail(made.message());
  recorded.keep();
  db::mark_vault_dirty();
  return answer;
}

template <class F>
auto write_in_transaction(const std::string& root, F&& write)
    -> decltype(write(std::declval<const db::Connection&>())) {
  return write_in_transaction(root, std::forward<F>(write), [](const db::Connection&) {});
}

}  // namespace kestry::planner
