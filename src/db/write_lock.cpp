/*
 * Pairs one process-wide mutex with a per-thread flag, so that a thread can learn without blocking
 * whether it already owns the lock.
 */
#include "db/write_lock.h"

#include <cstdio>
#include <cstdlib>

namespace kestry::db {
namespace {

// One flag per thread serves every `WorkspaceWriteMutex`, so a second instance would count as the
// same lock.
thread_local bool this_thread_holds = false;

}  // namespace

void WorkspaceWriteMutex::lock() {
  if (this_thread_holds) {
    std::fputs("[db] the workspace write lock was taken twice on one thread\n", stderr);
    std::abort();
  }
  mutex_.lock();
  this_thread_holds = true;
}

void WorkspaceWriteMutex::unlock() {
  this_thread_holds = false;
  mutex_.unlock();
}

bool WorkspaceWriteMutex::held_by_this_thread() const { return this_thread_holds; }

WorkspaceWriteMutex& workspace_write_lock() {
  static WorkspaceWriteMutex lock;
  return lock;
}

WriteLockToken write_lock_token() {
  return this_thread_holds ? WriteLockToken::held : WriteLockToken::free;
}

}  // namespace kestry::db
