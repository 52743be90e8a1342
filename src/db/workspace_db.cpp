#include "db/workspace_db.h"

#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "db/foreign_wal.h"
#include "db/master_key_cell.h"
#include "db/outside_changes.h"
#include "db/page_indexer.h"
#include "db/query.h"
#include "db/replay_lock.h"
#include "db/schema.h"
#include "db/schema_once.h"
#include "db/vault_holder.h"
#include "db/vault_load.h"
#include "db/vault_setup.h"
#include "db/wal_fold.h"
#include "db/wal_keeper.h"
#include "db/workspace_location.h"

namespace kestry::db {
namespace {

// Run on every new connection; the first failing statement ends the settings and the
// connection is used all the same. A new file first gets its page size and its auto-vacuum
// mode: switching it to WAL writes its header, after which neither can change any more.
// Setting the mode runs a write transaction of its own (with a flush to the disk, before
// `synchronous` is lowered), so it is only set when the file does not have it yet.
constexpr const char* kIncrementalVacuum = "PRAGMA auto_vacuum = INCREMENTAL;";
constexpr int64_t kIncrementalVacuumMode = 2;

// Pages are rows of a few kilobytes, each kept twice more (its merge base and its index text):
// in pages of 4 KB a row of just over 2 KB leaves half of every page empty. Pages of 8 KB hold
// three such rows (a file about 30 % smaller); larger pages save little more room and make
// every save write more (a save writes each page it changes whole into the log). An existing
// file keeps the size it was made with.
constexpr const char* kNewFilePageSize = "PRAGMA page_size = 8192;";

// No memory map: a connection lives for one command, and a map is set up for each connection,
// faulted in page by page and torn down at its close. Measured on a workspace of 10,000 pages,
// a 256 MiB map made every command slower (a save 3.3 ms against 1.7 ms, a note read 0.9 ms
// against 0.3 ms); reads through the page cache cost less.
constexpr const char* kFileSettings =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = NORMAL;"
    "PRAGMA busy_timeout = 5000;"
    "PRAGMA foreign_keys = ON;"
    "PRAGMA cache_size = -64000;"
    "PRAGMA temp_store = MEMORY;"
    "PRAGMA mmap_size = 0;";

int64_t pragma_number(const Connection& conn, const char* sql) {
  auto value = query_row(conn, sql, {}, [](Row& row) { return row.integer(0); });
  return value ? *value : -1;
}

void apply_file_settings(const Connection& conn) {
  if (pragma_number(conn, "PRAGMA auto_vacuum") != kIncrementalVacuumMode) {
    if (pragma_number(conn, "PRAGMA page_count") == 0) (void)conn.execute_batch(kNewFilePageSize);
    if (!conn.execute_batch(kIncrementalVacuum)) return;
  }
  (void)conn.execute_batch(kFileSettings);
}

// Connections are opened with URI names allowed (the vault's memory database needs them), so a
// relative file name such as "file:x?mode=memory" would be read as a URI. An absolute path
// never is.
std::string file_name_for_open(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  return ec ? ("./" + file.string()) : absolute.string();
}

// A connection to the file and the log under their names, with its settings. A syncing service
// may put another copy's file in place while the connection opens; the one opened then is let go
// and the open tried again.
constexpr int kOpenAttempts = 4;

DbResult<Connection> open_current_file(const std::string& name, const std::filesystem::path& file,
                                       bool in_workspace) {
  for (int attempt = 1;; ++attempt) {
    if (in_workspace) release_wal_keeper_if_replaced(name);
    // Only before the first connection: a later attempt finds the log a connection started.
    if (in_workspace && attempt == 1 && !schema_ensured_paths().contains(file.string())) {
      set_aside_foreign_wal(file);
    }
    const std::optional<FileIdentity> log = mark_log(name);
    auto conn = Connection::open(name);
    if (!conn) return conn.error();
    apply_file_settings(*conn);
    if (!in_workspace || attempt == kOpenAttempts) return conn;
    keep_wal_open(name);
    if (reads_kept_log(*conn, name, log)) return conn;
    let_go_unfolded(*conn);
  }
}

}  // namespace

DbResult<Connection> open_workspace_db(const std::optional<std::string>& workspace) {
  const std::optional<std::string> resolved = resolve_workspace(workspace);

  if (resolved && !is_initialized_workspace_dir(*resolved)) {
    // Only this folder's holder goes: another workspace's stays in memory.
    drop_vault_holder_of(*resolved);
    release_wal_keeper();
    return DbError::sqlite(SQLITE_CANTOPEN, SQLITE_CANTOPEN, kMissingWorkspaceMessage);
  }

  if (auto held = open_held_vault(workspace)) return std::move(*held);

  if (is_vault_set_up(workspace)) {
    if (std::optional<SecretBytes> key = get_active_master_key()) {
      Status loaded = load_vault_into_memory(workspace, *key);
      if (loaded) {
        if (auto held = open_held_vault(workspace)) return std::move(*held);
      } else {
        // Callers are told only that the vault is locked; why it could not be opened is logged.
        std::clog << "[Kestry Security | Vault] The vault could not be loaded: "
                  << loaded.message() << std::endl;
      }
    }
    return DbError::sqlite(SQLITE_AUTH, SQLITE_AUTH, kVaultLockedMessage);
  }

  const std::filesystem::path file = workspace_db_path(workspace);
  if (!resolved) {
    // The application-level file: its folder may not exist before the first save of the
    // configuration.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  const std::string path = file.string();
  const std::string name = file_name_for_open(file);
  auto conn = open_current_file(name, file, resolved.has_value());
  if (!conn) return conn.error();

  auto first_open =
      schema_ensured_paths().run_once(path, [&] { return run_workspace_schema_pass(*conn); });
  if (!first_open) return first_open.error();
  // Rows a save left for later and a crash kept from being written.
  if (*first_open) resume_unindexed_pages(*conn, resolved);
  if (*first_open && resolved) {
    pin_workspace_folder(*resolved);
    // A writer holds the write lock here and only tries the replay lock; a reader's ingest
    // takes the write lock for its apply phase alone.
    if (auto replay = try_replay_lock(); replay.owns_lock())
      (void)ingest_external_changes(*resolved, *conn, /*resume=*/false, write_lock_token());
  }
  if (resolved) {
    keep_wal_open(name);
    fold_wal_after_commits(*conn);
  }
  return conn;
}

Result<Connection> open_app_db() {
  const std::filesystem::path path = app_db_path();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  auto conn = Connection::open(file_name_for_open(path));
  if (!conn) {
    return fail("Failed to open application database " + path.string() + ": " + conn.message());
  }
  return std::move(conn).value();
}

void pin_workspace_folder(const std::string&) {}

}  // namespace kestry::db
