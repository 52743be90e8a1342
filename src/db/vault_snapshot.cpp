/*
 * Turns the held memory database into a sealed file on disk. One pass connects to the holder,
 * takes in outside changes, serialises, seals, replaces the file and then clears up beside it.
 * Each step that can fail returns before the next, so the snapshot record, the removal of old logs
 * and the counter follow only a completed write.
 */
#include "db/vault_snapshot.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/secret.h"
#include "db/db_file_snapshots.h"
#include "db/master_key_cell.h"
#include "db/outside_changes.h"
#include "db/replay_lock.h"
#include "db/serialized_database.h"
#include "db/vault_holder.h"
#include "db/vault_image.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

std::atomic<std::uint64_t> g_written{0};

Status write_image(const fs::path& file, std::string_view image) {
  std::error_code ignored;
  fs::create_directories(file.parent_path(), ignored);
  // The process id keeps two processes from writing into the same temporary file.
  const fs::path temp = database_sibling(file, "tmp." + std::to_string(::getpid()));
  if (auto failed = write_file_synced(temp, image)) {
    const std::string cause = describe_os_error(failed->code);
    switch (failed->step) {
      case FileStep::open:
        return fail("Failed to open temp file for vault persistence: " + cause);
      case FileStep::write:
        return fail("Failed to write ciphertext to temp file: " + cause);
      default:
        return fail("Failed to flush temp file to disk: " + cause);
    }
  }
  if (auto moved = rename_replace(temp, file)) {
    return fail("Atomic file replace failed: " + describe_os_error(moved));
  }
  if (auto flushed = fsync_directory(file.parent_path())) {
    return fail("Failed to flush the database folder to disk: " + describe_os_error(flushed));
  }
  return {};
}

}  // namespace

Status write_vault_snapshot() {
  auto held = connect_to_held_vault();
  // Two layers: an empty outer value means nothing is held and counts as success, while a failed
  // inner one means the connection could not be made.
  if (!held) return {};
  if (!*held) return fail((*held).message());
  HeldVault& vault = **held;
  if (vault.workspace && !vault.workspace->empty()) {
    // Must come before write_image, whose create_directories would otherwise bring a missing
    // workspace folder back. With no workspace named, both this check and the ingest are skipped.
    if (!is_initialized_workspace_dir(*vault.workspace)) return fail(kMissingWorkspaceMessage);
    // A replay that is running now brings its changes in itself and marks the image dirty.
    if (auto replay = try_replay_lock(); replay.owns_lock()) {
      (void)ingest_external_changes(*vault.workspace, vault.conn, /*resume=*/true);
    }
  }
  const std::optional<SecretBytes> key = get_active_master_key();
  if (!key) return fail(kVaultLockedMessage);

  SerializedDatabase plain = serialize_database(vault.conn.handle());
  if (!plain.bytes) {
    return fail(std::string("Failed to serialize in-memory database: ") +
                sqlite3_errmsg(vault.conn.handle()));
  }
  auto image = seal_database_image(key->span(), plain.view());
  // The ciphertext is complete here, so the plaintext goes before the slower disk work, and also
  // when sealing failed.
  plain.bytes.reset();
  if (!image) return image.error();
  if (auto written = write_image(vault.db_file, *image); !written) return written;
  // Recorded after the rename, so that it describes the new file and not the one it replaced.
  record_db_file_snapshot(vault.db_file);
  std::error_code ignored;
  // Left until the image is in place, so a failed write keeps these files. Their absence is
  // normal, hence the ignored error.
  fs::remove(database_sibling(vault.db_file, "db-wal"), ignored);
  fs::remove(database_sibling(vault.db_file, "db-shm"), ignored);
  ++g_written;
  return {};
}

std::uint64_t vault_snapshots_written() { return g_written.load(); }

}  // namespace kestry::db
