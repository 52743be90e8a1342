/*
 * Keeps at most one decrypted database alive in memory, in a mutex-guarded slot shared by the
 * whole process. install_vault_holder puts a connection and its database name in the slot; later
 * look-ups compare normalized file paths and open further connections by that name. Dropping or
 * replacing a holder moves it out under the lock and closes its connection after the lock is
 * released.
 */
#include "db/vault_holder.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <utility>

#include "db/workspace_location.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

// Every vault connection. Temporary tables, sorts and statement journals stay in memory (on a
// file they would hold plaintext rows); freed pages are overwritten, which SQLite sets per
// connection for a memory database.
constexpr const char* kMemorySettings =
    "PRAGMA busy_timeout = 5000;"
    "PRAGMA foreign_keys = ON;"
    "PRAGMA cache_size = -64000;"
    "PRAGMA temp_store = MEMORY;"
    "PRAGMA secure_delete = ON;";

// keeper is there to stay open: SQLite frees a shared memdb database when its last connection
// closes.
struct Holder {
  std::optional<std::string> workspace;
  fs::path db_file;
  std::string uri;
  Connection keeper;
};

struct Slot {
  std::mutex mutex;
  std::optional<Holder> holder;
};

Slot& slot() {
  static Slot instance;
  return instance;
}

// Makes differently written paths equal, such as /w/a/../b/kestry.db and /w/b/kestry.db. Links are
// not followed and the file need not exist; if the absolute path cannot be had, the given one is
// normalized.
fs::path comparable(const fs::path& file) {
  std::error_code ec;
  fs::path absolute = fs::absolute(file, ec);
  return (ec ? file : absolute).lexically_normal();
}

// The holder's folder has gone (a workspace it was loaded for without a folder has none).
bool folder_gone(const Holder& holder) {
  return holder.workspace && !holder.workspace->empty() &&
         !is_initialized_workspace_dir(*holder.workspace);
}

// Takes the holder out when `which` says so; its connection closes once the lock is let go.
template <class Which>
void drop_if(Which which) {
  std::optional<Holder> dropped;
  {
    std::lock_guard lock(slot().mutex);
    // The predicate runs with the mutex held, and the mutex is not recursive, so it must not call
    // functions that take the slot's lock.
    if (!slot().holder || !which(*slot().holder)) return;
    dropped.swap(slot().holder);
  }
  dropped.reset();
  std::clog << "[Kestry Security | Vault] In-memory database holder dropped." << std::endl;
}

}  // namespace

bool is_vault_holder_active(const std::optional<std::string>& workspace) {
  const std::optional<std::string> resolved = resolve_workspace(workspace);
  if (resolved && !is_initialized_workspace_dir(*resolved)) return false;
  const fs::path file = comparable(workspace_db_path(workspace));
  std::lock_guard lock(slot().mutex);
  return slot().holder && !folder_gone(*slot().holder) && slot().holder->db_file == file;
}

std::optional<DbResult<Connection>> open_held_vault(const std::optional<std::string>& workspace) {
  const std::optional<std::string> resolved = resolve_workspace(workspace);
  if (resolved && !is_initialized_workspace_dir(*resolved)) return std::nullopt;
  const fs::path file = comparable(workspace_db_path(workspace));
  std::lock_guard lock(slot().mutex);
  if (!slot().holder || folder_gone(*slot().holder) || slot().holder->db_file != file) {
    return std::nullopt;
  }
  return open_vault_memory(slot().holder->uri);
}

void drop_vault_holder() {
  drop_if([](const Holder&) { return true; });
}

void drop_vault_holder_of(const std::string& folder) {
  const fs::path file = comparable(resolve_workspace_root(folder) / kKestryDirName / kDbFileName);
  drop_if([&](const Holder& holder) { return holder.db_file == file; });
}

// The outer optional says whether there is a holder, the inner result whether opening its database
// worked.
std::optional<DbResult<HeldVault>> connect_to_held_vault() {
  std::lock_guard lock(slot().mutex);
  if (!slot().holder) return std::nullopt;
  const Holder& holder = *slot().holder;
  auto conn = open_vault_memory(holder.uri);
  if (!conn) return DbResult<HeldVault>(conn.error());
  return DbResult<HeldVault>(HeldVault{holder.workspace, holder.db_file, std::move(*conn)});
}

bool vault_holder_serves(const fs::path& db_file) {
  const fs::path file = comparable(db_file);
  std::lock_guard lock(slot().mutex);
  // Unlike is_vault_holder_active, this asks nothing about the folder, so it stays true after the
  // folder has gone.
  return slot().holder && slot().holder->db_file == file;
}

std::string next_vault_memory_uri() {
  static std::atomic<std::uint64_t> loads{0};
  // The slash at the start of the name makes SQLite share the memdb database among the process's
  // connections; without it each would get a private one. The first name is /kestry-1, and the
  // atomic count keeps concurrent loads apart.
  return "file:/kestry-" + std::to_string(++loads) + "?vfs=memdb";
}

DbResult<Connection> open_vault_memory(const std::string& uri) {
  auto conn = Connection::open(uri);
  if (!conn) return conn.error();
  if (auto set = apply_vault_memory_settings(*conn); !set) return set.error();
  return conn;
}

DbStatus apply_vault_memory_settings(const Connection& conn) {
  return conn.execute_batch(kMemorySettings);
}

void install_vault_holder(std::optional<std::string> workspace, fs::path db_file, std::string uri,
                          Connection keeper) {
  // Starts as the new holder and trades places with the slot, so what is destroyed at the end of
  // the function, outside the lock, is the old one, if any. Storing the path through comparable
  // lets the look-ups use plain equality.
  std::optional<Holder> previous(
      Holder{std::move(workspace), comparable(db_file), std::move(uri), std::move(keeper)});
  {
    std::lock_guard lock(slot().mutex);
    previous.swap(slot().holder);
  }
}

}  // namespace kestry::db
