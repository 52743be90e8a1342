#include "db/vault_persist.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "db/connection.h"
#include "db/vault_holder.h"
#include "db/wal_keeper.h"
#include "db/workspace_location.h"

namespace kestry::db {

void mark_vault_dirty() {}

Status persist_vault_now() { return {}; }

void release_workspace_db() {
  drop_vault_holder();
  release_wal_keeper();
  const auto workspace = resolve_workspace(std::nullopt);
  if (!workspace || !is_initialized_workspace_dir(*workspace)) return;
  const std::filesystem::path file = workspace_db_path(workspace);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  // Opened directly: the vacuum needs none of the first-open steps, and must not create a file.
  auto conn = Connection::open(std::filesystem::absolute(file, ec).string(),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (conn) (void)conn->execute_batch("PRAGMA incremental_vacuum;");
}

}  // namespace kestry::db
