// Only one replay of outside changes at a time. Background callers (the watcher, the focus
// refresh, the first open of a database file, the encrypted-image persister) try the lock and
// skip their replay when it is taken, since their next pass retries; a replay the user asked for
// waits for it.
//
//   auto replay = db::try_replay_lock();
//   if (!replay.owns_lock()) return;   // another replay is running
//
// Thread-safety: callable from any thread. Trying never blocks, so it is safe under any lock;
// waiting happens only before the workspace write lock is taken.
#pragma once

#include <mutex>

namespace kestry::db {

std::unique_lock<std::mutex> try_replay_lock();
std::unique_lock<std::mutex> wait_for_replay_lock();

}  // namespace kestry::db
