// The one process-wide lock that orders every write to the workspace database, and the token
// that tells a routine whether its caller already holds it.
//
//   db::WorkspaceWriteLock lock;                 // writers, before `open_workspace_db`
//   auto conn = db::open_workspace_db(workspace);
//   ingest_external_changes(workspace, *conn, true, lock.token());
//
// The lock is not recursive. Routines that need it for part of their work only (the apply
// phase of an ingest) take it themselves when the token says it is free, and leave it alone when
// the caller holds it. Taking it twice on one thread would wait for ever; it ends the process
// with a message instead.
//
// Lock order: the replay lock (only tried while this one is held), this lock, the vault persist
// lock, the holder lock.
//
// Thread-safety: callable from any thread; the token is the calling thread's.
#pragma once

#include <mutex>

namespace kestry::db {

enum class WriteLockToken { free, held };

// The lock itself. `std::lock_guard` on it works as the guard below does; new code takes
// `WorkspaceWriteLock`.
class WorkspaceWriteMutex {
 public:
  void lock();
  void unlock();
  bool held_by_this_thread() const;

 private:
  std::mutex mutex_;
};

WorkspaceWriteMutex& workspace_write_lock();

// Whether the calling thread holds the lock.
WriteLockToken write_lock_token();

class WorkspaceWriteLock {
 public:
  WorkspaceWriteLock() { workspace_write_lock().lock(); }
  ~WorkspaceWriteLock() { workspace_write_lock().unlock(); }
  WorkspaceWriteLock(const WorkspaceWriteLock&) = delete;
  WorkspaceWriteLock& operator=(const WorkspaceWriteLock&) = delete;

  WriteLockToken token() const { return WriteLockToken::held; }
};

// Holds the lock for the scope unless the token says the caller does already.
class WriteLockUnlessHeld {
 public:
  explicit WriteLockUnlessHeld(WriteLockToken caller) : taken_(caller == WriteLockToken::free) {
    if (taken_) workspace_write_lock().lock();
  }
  ~WriteLockUnlessHeld() {
    if (taken_) workspace_write_lock().unlock();
  }
  WriteLockUnlessHeld(const WriteLockUnlessHeld&) = delete;
  WriteLockUnlessHeld& operator=(const WriteLockUnlessHeld&) = delete;

 private:
  bool taken_;
};

}  // namespace kestry::db
