// The shape of a writer whose change travels: the workspace write lock, a connection of its own
// and one immediate transaction holding both the change and its sync operation.
//
// Thread-safety: runs on the caller's thread; the connection is the caller's.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/result.h"
#include "db/connection.h"
#include "db/local_op_log.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/workspace_op.h"

namespace kestry::db {

// Runs `write(conn)` (answering Result<T>) under the lock in one immediate transaction, with the
// change's sync operation recorded inside it before the commit: `operation(conn)` names it once `write` has succeeded (nothing: no change to record). A failed
// recording rolls the whole change back and answers its error, and a failed commit takes the
// recorded frame off the op-log again, so no change is stored that does not travel.
template <class F, class Operation>
auto write_recorded(const std::string& root, F&& write, Operation&& operation)
    -> decltype(write(std::declval<const Connection&>())) {
  WorkspaceWriteLock lock;
  auto conn = open_workspace_db(root);
  if (!conn) return fail(conn.message());
  auto tx = Transaction::begin(*conn, TransactionMode::immediate);
  if (!tx) return fail(tx.message());
  auto answer = write(*conn);
  if (!answer) return answer;
  LocalOpRecord recorded;
  if (std::optional<WorkspaceOp> op = operation(*conn)) {
    auto held = record_local_op_held(root, *conn, *op);
    if (!held) return fail(held.message());
    recorded = std::move(*held);
  }
  if (auto made = tx->commit(); !made) return fail(made.message());
  recorded.keep();
  mark_vault_dirty();
  return answer;
}

}  // namespace kestry::db
