/*
 * One process-wide mutex behind a movable guard, with a per-thread flag that must be set and
 * cleared on the same thread.
 */
#include "db/replay_lock.h"

#include <mutex>

namespace kestry::db {
namespace {

std::mutex& replay_mutex() {
  static std::mutex instance;
  return instance;
}

thread_local bool this_thread_holds = false;

}  // namespace

ReplayLock::~ReplayLock() {
  if (!owns_) return;
  this_thread_holds = false;
  replay_mutex().unlock();
}

ReplayLock try_replay_lock() {
  // The flag comes first: try_lock on a std::mutex this thread already holds is undefined
  // behaviour.
  if (this_thread_holds || !replay_mutex().try_lock()) return ReplayLock(false);
  this_thread_holds = true;
  return ReplayLock(true);
}

ReplayLock wait_for_replay_lock() {
  if (this_thread_holds) return ReplayLock(false);
  replay_mutex().lock();
  this_thread_holds = true;
  return ReplayLock(true);
}

}  // namespace kestry::db
