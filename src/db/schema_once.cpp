/*
 * Keeps one state per path in a map under a single mutex, a missing entry meaning the pass may
 * start.
 */
#include "db/schema_once.h"

namespace kestry::db {

DbResult<bool> SchemaEnsuredPaths::run_once(const std::string& path,
                                           const std::function<DbStatus()>& pass) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Looked up afresh after each wait, since the wake-up may concern another path or follow an
    // erase.
    auto it = states_.find(path);
    if (it == states_.end()) break;
    if (it->second == State::done) return false;
    changed_.wait(lock);
  }
  states_[path] = State::running;
  lock.unlock();
  // Runs unlocked, so other paths proceed; a pass calling run_once for its own path would wait
  // forever.
  DbStatus result = pass();
  lock.lock();
  if (result) {
    states_[path] = State::done;
  } else {
    states_.erase(path);
  }
  changed_.notify_all();
  if (!result) return result.error();
  return true;
}

bool SchemaEnsuredPaths::contains(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = states_.find(path);
  return it != states_.end() && it->second == State::done;
}

void SchemaEnsuredPaths::forget(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = states_.find(path);
  // A running entry stays, or a second pass could start beside it.
  if (it != states_.end() && it->second == State::done) states_.erase(it);
}

SchemaEnsuredPaths& schema_ensured_paths() {
  static SchemaEnsuredPaths instance;
  return instance;
}

}  // namespace kestry::db
