#include "db/wal_fold.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "db/wal_keeper.h"

namespace kestry::db {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSettle = std::chrono::milliseconds(200);
constexpr auto kRetry = std::chrono::milliseconds(250);
// Commits that keep coming never leave the log unfolded for longer than this.
constexpr auto kLongest = std::chrono::seconds(1);

bool is_busy(int code) { return code == SQLITE_BUSY || code == SQLITE_LOCKED; }

// A fold of the kept file's log. False when the file was busy and the fold should be tried
// again; a file that cannot be opened or read has nothing a fold could do (its commands fail
// the same way).
bool fold_kept_log() {
  const std::optional<std::string> file = kept_wal_file();
  if (!file) return true;
  // Never fold a log into a file that has taken the old one's place.
  release_wal_keeper_if_replaced(*file);
  if (!kept_wal_file()) return true;
  const std::optional<FileIdentity> log = mark_log(*file);
  auto conn = Connection::open(*file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!conn) return true;
  // A connection finds the log at its first read; before that a checkpoint has nothing to do.
  if (auto read = conn->execute_batch("SELECT count(*) FROM sqlite_master"); !read) {
    return !is_busy(read.error().code);
  }
  // A log put in place while this connection opened is another copy's: it is never folded in.
  if (!reads_kept_log(*conn, *file, log)) {
    let_go_unfolded(*conn);
    return false;
  }
  return !is_busy(sqlite3_wal_checkpoint_v2(conn->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                            nullptr, nullptr));
}

class Folder {
 public:
  void schedule() {
    {
      std::lock_guard lock(mutex_);
      const Clock::time_point now = Clock::now();
      if (!due_) first_ = now;
      due_ = std::min(now + kSettle, first_ + kLongest);
      if (!worker_.joinable()) worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    wake_.notify_one();
  }

 private:
  void run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
      if (!due_) {
        wake_.wait(lock, stop, [this] { return due_.has_value(); });
        continue;
      }
      const Clock::time_point due = *due_;
      if (Clock::now() < due) {
        // A later commit moves the time on; waking early only loops.
        wake_.wait_until(lock, stop, due, [this, due] { return due_ != due; });
        continue;
      }
      due_.reset();
      lock.unlock();
      const bool done = fold_kept_log();
      lock.lock();
      if (!done && !due_) {
        first_ = Clock::now();
        due_ = first_ + kRetry;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<Clock::time_point> due_;
  Clock::time_point first_;  // the first commit not yet folded
  // Last: stopped and joined before the members its thread uses go.
  std::jthread worker_;
};

Folder& folder() {
  static Folder instance;
  return instance;
}

int after_commit(void*, sqlite3*, const char*, int) {
  folder().schedule();
  return SQLITE_OK;
}

}  // namespace

void fold_wal_after_commits(const Connection& conn) {
  sqlite3_wal_hook(conn.handle(), after_commit, nullptr);
}

}  // namespace kestry::db
