// Only one replay of outside changes at a time. Background callers (the watcher, the focus
// refresh, the first open of a database file, the encrypted-image persister) try the lock and
// skip their replay when it is taken, since their next pass retries; a replay the user asked for
// waits for it.
//
//   auto replay = db::try_replay_lock();
//   if (!replay.owns_lock()) return;   // another replay is running
//
// A thread that already holds it is told it is taken (its own replay is the one running), so a
// replay that opens a database file for the first time does not start a second one inside it.
//
// Thread-safety: callable from any thread. Trying never blocks, so it is safe under any lock;
// waiting happens only before the workspace write lock is taken.
#pragma once

namespace kestry::db {

class ReplayLock {
 public:
  ReplayLock(ReplayLock&& other) noexcept : owns_(other.owns_) { other.owns_ = false; }
  ReplayLock& operator=(ReplayLock&&) = delete;
  ReplayLock(const ReplayLock&) = delete;
  ~ReplayLock();

  bool owns_lock() const { return owns_; }

 private:
  friend ReplayLock try_replay_lock();
  friend ReplayLock wait_for_replay_lock();
  explicit ReplayLock(bool owns) : owns_(owns) {}
  bool owns_;
};

ReplayLock try_replay_lock();
ReplayLock wait_for_replay_lock();

}  // namespace kestry::db
