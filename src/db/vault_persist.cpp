#include "db/vault_persist.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include "db/connection.h"
#include "db/master_key_cell.h"
#include "db/schema_once.h"
#include "db/vault_holder.h"
#include "db/vault_snapshot.h"
#include "db/wal_keeper.h"
#include "db/workspace_location.h"
#include "db/write_lock.h"

namespace kestry::db {
namespace {

std::atomic<bool> g_dirty{false};

std::mutex& persist_lock() {
  static std::mutex instance;
  return instance;
}

// The caller holds the write lock and the persist lock.
Status persist_locked() {
  g_dirty.store(false);
  Status written = write_vault_snapshot();
  if (!written) g_dirty.store(true);
  return written;
}

class Persister {
 public:
  Persister() {
    // Built first, so that they outlive the thread at the end of the process.
    (void)workspace_write_lock();
    (void)persist_lock();
    (void)is_vault_holder_active(std::nullopt);
  }
  ~Persister() { stop(); }

  void wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
  }

  void stop() {
    std::thread ending;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      ending.swap(thread_);
    }
    changed_.notify_all();
    if (ending.joinable()) ending.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }

  void wait_until_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !woken_ && !busy_; });
  }

 private:
  void run() {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return woken_ || stopping_; });
        if (!woken_) return;
        woken_ = false;
        busy_ = true;
      }
      {
        WorkspaceWriteLock writers;
        std::lock_guard one_snapshot(persist_lock());
        if (g_dirty.load()) (void)persist_locked();
      }
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

Persister& persister() {
  static Persister instance;
  return instance;
}

}  // namespace

void mark_vault_dirty() {
  g_dirty.store(true);
  persister().wake();
}

Status persist_vault_now() {
  WriteLockUnlessHeld writers(write_lock_token());
  std::lock_guard one_snapshot(persist_lock());
  return persist_locked();
}

void close_vault_holder() {
  WriteLockUnlessHeld writers(write_lock_token());
  {
    std::lock_guard one_snapshot(persist_lock());
    if (auto persisted = persist_locked(); !persisted) {
      std::clog << "[Kestry Security | Vault] The encrypted database image was not written: "
                << persisted.message() << std::endl;
    }
  }
  drop_vault_holder();
}

void release_workspace_db() {
  // A holder whose folder has gone fails its persist and is dropped all the same.
  close_vault_holder();
  clear_active_master_key();
  release_wal_keeper();
  const auto workspace = resolve_workspace(std::nullopt);
  if (!workspace || !is_initialized_workspace_dir(*workspace)) return;
  const std::filesystem::path file = workspace_db_path(workspace);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  // Only a file this process has opened: before its first open, a log beside it may be another
  // copy's, or an older one of its own carried back by a syncing service, which only the first
  // open tells apart. Opened here first, that log would be read and folded into the file.
  if (!schema_ensured_paths().contains(file.string())) return;
  // Opened directly: the vacuum needs none of the first-open steps, and must not create a file.
  auto conn = Connection::open(std::filesystem::absolute(file, ec).string(),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (conn) (void)conn->execute_batch("PRAGMA incremental_vacuum;");
}

void stop_vault_persister() { persister().stop(); }

void wait_for_vault_persister() { persister().wait_until_idle(); }

bool is_vault_dirty() { return g_dirty.load(); }

}  // namespace kestry::db
