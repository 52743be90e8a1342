#include "db/vault_load.h"

#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <span>
#include <system_error>

#include "common/atomic_file.h"
#include "db/db_file_snapshots.h"
#include "db/outside_changes.h"
#include "db/replay_lock.h"
#include "db/schema.h"
#include "db/vault_file_sealing.h"
#include "db/vault_holder.h"
#include "db/vault_image.h"
#include "db/vault_persist.h"
#include "db/wal_keeper.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "db/write_lock.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

constexpr int kBackupStepPages = 10000;

// The bytes of `kestry.db`, wiped when they go: once decrypted they are the plain database.
class FileBuffer {
 public:
  FileBuffer() = default;
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;
  ~FileBuffer() { wipe_string(bytes_); }

  void take(std::string&& bytes) {
    wipe_string(bytes_);
    bytes_ = std::move(bytes);
  }
  std::span<std::uint8_t> span() {
    return {reinterpret_cast<std::uint8_t*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::string bytes_;
};

// Nothing when there is no file; its bytes otherwise.
Result<bool> read_into(const fs::path& file, FileBuffer& buffer) {
  auto read = read_file_if_present(file);
  if (!read) return fail("Failed to read database file: " + read.message());
  if (!*read) return false;
  buffer.take(std::move((*read)->bytes));
  return true;
}

// A plain legacy file is folded out of WAL mode first, so that its image holds every commit.
void fold_legacy_file(const fs::path& file) {
  release_wal_keeper();
  std::error_code ec;
  auto conn = Connection::open(fs::absolute(file, ec).string(),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!conn) return;
  (void)conn->execute_batch("PRAGMA wal_checkpoint(TRUNCATE);");
  (void)conn->execute_batch("PRAGMA journal_mode = DELETE;");
}

std::string errmsg(const Connection& conn) { return sqlite3_errmsg(conn.handle()); }

// Copies the plain image into the holder's database without copying the image itself: it is
// opened read-only where it lies and backed up page by page.
Status copy_into(const Connection& keeper, std::span<std::uint8_t> plain) {
  auto source = Connection::open(":memory:");
  if (!source) return fail(source.message());
  const auto size = static_cast<sqlite3_int64>(plain.size());
  const int rc = sqlite3_deserialize(source->handle(), "main", plain.data(), size, size,
                                     SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) return fail("sqlite3_deserialize failed with code " + std::to_string(rc));
  sqlite3_backup* backup = sqlite3_backup_init(keeper.handle(), "main", source->handle(), "main");
  if (backup == nullptr) {
    return fail("Failed to initialize in-memory backup to shared cache: " + errmsg(keeper));
  }
  int step = SQLITE_OK;
  while (step == SQLITE_OK) step = sqlite3_backup_step(backup, kBackupStepPages);
  sqlite3_backup_finish(backup);
  if (step != SQLITE_DONE) {
    return fail(std::string("Failed to complete in-memory backup to shared cache: ") +
                sqlite3_errstr(step));
  }
  return {};
}

// The image inside the file, into the keeper's database; whether it was a plain legacy file.
Result<bool> load_file(const fs::path& file, const SecretBytes& key, const Connection& keeper) {
  FileBuffer buffer;
  auto present = read_into(file, buffer);
  if (!present) return present.error();
  if (!*present || buffer.span().empty()) return false;
  if (buffer.span().size() < 16) return fail(kImageTooShortMessage);

  std::span<std::uint8_t> plain;
  const bool legacy = is_plain_database(buffer.span());
  if (legacy) {
    std::clog << "[Kestry Security | Vault] Migrating unencrypted legacy database file to "
                 "in-memory encrypted vault..."
              << std::endl;
    fold_legacy_file(file);
    // When the file cannot be read again, the first read stays in use.
    (void)read_into(file, buffer);
    plain = buffer.span();
  } else {
    auto opened = open_database_image_in_place(key.span(), buffer.span());
    if (!opened) return opened.error();
    plain = *opened;
  }
  use_rollback_journal(plain);
  if (auto copied = copy_into(keeper, plain); !copied) return copied.error();
  std::clog << "[Kestry Security | Vault] In-memory database loaded successfully." << std::endl;
  return legacy;
}

// Other devices' changes and database copies; whether any arrived.
bool take_in_outside_changes(const std::string& folder, const std::string& uri) {
  auto replay = try_replay_lock();
  if (!replay.owns_lock()) return false;
  auto conn = open_vault_memory(uri);
  if (!conn) return false;
  auto report = ingest_external_changes_reporting(folder, *conn, /*resume=*/false);
  return report && report->ops_applied > 0;
}

}  // namespace

Status load_vault_into_memory(const std::optional<std::string>& workspace,
                              const SecretBytes& master_key) {
  WriteLockUnlessHeld one_load_at_a_time(write_lock_token());
  const fs::path file = workspace_db_path(workspace);
  if (vault_holder_serves(file)) return {};

  std::clog << "[Kestry Security | Vault] Opening in-memory vault holder connection..."
            << std::endl;
  const std::string uri = next_vault_memory_uri();
  auto keeper = open_vault_memory(uri);
  if (!keeper) return fail(keeper.message());
  auto migrated = load_file(file, master_key, *keeper);
  if (!migrated) return migrated.error();
  if (auto schema = ensure_workspace_schema(*keeper); !schema) return fail(schema.message());

  // Installed before the follow-up work, which opens connections of its own: they must find
  // the holder rather than start a second load. No other writer runs meanwhile.
  install_vault_holder(workspace, file, uri, std::move(*keeper));
  bool persist = *migrated;
  if (const std::optional<std::string> folder = resolve_workspace(workspace)) {
    pin_workspace_folder(*folder);
    if (*migrated) seal_workspace_files(*folder, master_key);
    if (take_in_outside_changes(*folder, uri)) persist = true;
  }
  record_db_file_snapshot(file);
  if (persist) (void)persist_vault_now();
  return {};
}

}  // namespace kestry::db
