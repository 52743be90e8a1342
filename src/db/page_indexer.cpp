#include "db/page_indexer.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "db/apply_step.h"
#include "db/page_fts.h"
#include "db/page_rows.h"
#include "db/page_tags.h"
#include "db/transaction.h"
#include "db/unindexed_pages.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/write_lock.h"
#include "format/page_tag_names.h"

namespace kestry::db {
namespace {

using Workspace = std::optional<std::string>;

// Between parts the lock is let go for long enough that a writer waiting for it gets it: a
// mutex handed back at once would most often go to the thread that just let it go.
constexpr auto kPauseBetweenParts = std::chrono::milliseconds(2);
constexpr auto kRetryWhenBusy = std::chrono::seconds(1);

bool is_busy(const DbError& error) {
  return error.code == SQLITE_BUSY || error.code == SQLITE_LOCKED;
}

// A page's indexing as its record and its text were when it began.
struct PageWork {
  UnindexedPage page;
  PageTagRebuild tags;
  bool text_indexed = false;
};

// The next page that waits, read in one snapshot with its text; the names are found after the
// snapshot ends. A page whose row has gone gets no names: its links go.
DbResult<std::optional<PageWork>> next_page(const Workspace& workspace) {
  auto conn = open_workspace_db(workspace);
  if (!conn) return conn.error();
  std::optional<UnindexedPage> page;
  std::string content;
  {
    auto snapshot = Transaction::begin(*conn, TransactionMode::deferred);
    if (!snapshot) return snapshot.error();
    auto next = next_unindexed_page(*conn);
    if (!next) return next.error();
    if (!*next) return std::optional<PageWork>();
    page = std::move(**next);
    auto row = query_page_content_row(*conn, page->page_id);
    if (row) {
      content = std::move(row->content);
    } else if (!row.error().is_no_rows()) {
      return row.error();
    }
  }
  std::vector<std::string> names = format::find_page_tag_names(content);
  std::string page_id = page->page_id;
  return std::optional<PageWork>(
      PageWork{std::move(*page), PageTagRebuild(std::move(page_id), std::move(names))});
}

// The full-text row from the text stored now: a writer that changes a page's text without
// touching the record (the apply of another device's edit) writes that row itself.
DbStatus index_stored_text(const Connection& conn, const std::string& page_id) {
  auto row = query_page_content_row(conn, page_id);
  if (!row) return row.error().is_no_rows() ? DbStatus() : DbStatus(row.error());
  return refresh_page_fts_checked(conn, page_id, row->content);
}

enum class Part { more, done, superseded };

// One part of a page's work in its own transaction.
DbResult<Part> write_part(const Workspace& workspace, PageWork& work) {
  WorkspaceWriteLock lock;
  auto conn = open_workspace_db(workspace);
  if (!conn) return conn.error();
  auto tx = Transaction::begin(*conn);
  if (!tx) return tx.error();
  auto waiting = still_unindexed(*conn, work.page);
  if (!waiting) return waiting.error();
  if (!*waiting) return Part::superseded;
  bool done = false;
  if (!work.text_indexed) {
    if (auto indexed = index_stored_text(*conn, work.page.page_id);
        !indexed && is_transient_failure(indexed.error()))
      return indexed.error();
  } else {
    done = work.tags.run(*conn, kTagRowsPerPart);
  }
  if (done) {
    if (auto finished = finish_unindexed_page(*conn, work.page); !finished)
      return finished.error();
  }
  if (auto committed = tx->commit(); !committed) {
    // The rows of this part are gone with it; starting the page over writes them.
    if (is_busy(committed.error())) return Part::superseded;
    return committed.error();
  }
  work.text_indexed = true;
  mark_vault_dirty();
  return done ? Part::done : Part::more;
}

class Indexer {
 public:
  Indexer() {
    // Built first, so that it outlives the thread at the end of the process.
    (void)workspace_write_lock();
  }
  ~Indexer() { stop(); }

  void wake(Workspace workspace) {
    if (workspace && workspace->empty()) workspace.reset();
    {
      std::lock_guard lock(mutex_);
      if (std::find(queue_.begin(), queue_.end(), workspace) == queue_.end())
        queue_.push_back(std::move(workspace));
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
    queue_.clear();
  }

  void wait_until_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }

 private:
  void run() {
    for (;;) {
      Workspace workspace;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (stopping_) return;
        workspace = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
      }
      if (DbStatus indexed = index_workspace(workspace); !indexed) {
        std::clog << "[Kestry Database] Pages left to index at the next start"
                  << (workspace ? " in " + *workspace : std::string()) << ": "
                  << indexed.error().message << std::endl;
      }
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      changed_.notify_all();
    }
  }

  // Answers false once the indexer is asked to stop.
  bool pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, pause, [this] { return stopping_; });
  }

  // Calls `attempt` until it answers anything but a busy database, or the indexer stops.
  template <class F>
  auto retried_while_busy(F attempt) -> decltype(attempt()) {
    for (;;) {
      auto done = attempt();
      if (done || !is_busy(done.error()) || !pause(kRetryWhenBusy)) return done;
    }
  }

  // Every page that waits, one after another; a superseded page is found again under its new
  // token.
  DbStatus index_workspace(const Workspace& workspace) {
    while (pause(std::chrono::milliseconds(0))) {
      auto next = retried_while_busy([&] { return next_page(workspace); });
      if (!next) return next.error();
      if (!*next) return {};
      PageWork& work = **next;
      for (;;) {
        auto part = retried_while_busy([&] { return write_part(workspace, work); });
        if (!part) return part.error();
        if (*part != Part::more || !pause(kPauseBetweenParts)) break;
      }
    }
    return {};
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Workspace> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

Indexer& indexer() {
  static Indexer instance;
  return instance;
}

}  // namespace

bool index_page_or_leave_it(const Connection& conn, const std::string& page_id,
                            std::string_view content) {
  std::vector<std::string> names = format::find_page_tag_names(content, kMostTagsIndexedInASave);
  const bool many = names.size() > kMostTagsIndexedInASave;
  if (many && mark_page_unindexed(conn, page_id)) return true;
  clear_unindexed_page(conn, page_id);
  if (many) names = format::find_page_tag_names(content);
  sync_page_tag_names(conn, page_id, std::move(names));
  refresh_page_fts(conn, page_id, content);
  return false;
}

void index_unindexed_pages(const std::optional<std::string>& workspace) {
  indexer().wake(workspace);
}

void resume_unindexed_pages(const Connection& conn, const std::optional<std::string>& workspace) {
  if (any_unindexed_pages(conn)) indexer().wake(workspace);
}

void stop_page_indexer() { indexer().stop(); }

void wait_for_page_indexer() { indexer().wait_until_idle(); }

}  // namespace kestry::db
