// The database files whose first-open steps (schema pass, pin, ingest) have run in this
// process: `schema_ensured_paths`.
//
// A path is "done" once its schema pass succeeded. While one thread runs the pass for a path,
// other openers of that path wait for it; when the pass fails the path is forgotten, so the
// next opener runs it again. The plaintext export forgets a path on purpose, so that the next
// open runs the first-open steps again.
//
// Lock order: a caller may hold `workspace_write_lock` while it waits here; the pass itself
// runs outside this lock.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "db/db_error.h"

namespace kestry::db {

class SchemaEnsuredPaths {
 public:
  // Runs `pass` unless it already succeeded for `path`; answers true when it ran now and
  // succeeded, false when it had run before, or the pass's error.
  DbResult<bool> run_once(const std::string& path, const std::function<DbStatus()>& pass);
  bool contains(const std::string& path) const;
  void forget(const std::string& path);

 private:
  enum class State { running, done };
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::unordered_map<std::string, State> states_;
};

SchemaEnsuredPaths& schema_ensured_paths();

}  // namespace kestry::db
