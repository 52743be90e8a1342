/*
 * Writes a workspace's encrypted database back to disk as an ordinary SQLite file.
 * export_vault_plaintext picks the source: the in-memory database when one is held, otherwise the
 * file on disk, decrypted with the active key. Either route unseals the neighbouring files before
 * it replaces the database file, so a failure there leaves that file as it was. Both end in
 * write_plain, after which the entry point clears what belonged to the replaced file.
 */
#include "db/vault_export.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "common/atomic_file.h"
#include "common/secret.h"
#include "db/db_file_snapshots.h"
#include "db/master_key_cell.h"
#include "db/outside_changes.h"
#include "db/replay_lock.h"
#include "db/schema_once.h"
#include "db/serialized_database.h"
#include "db/vault_file_sealing.h"
#include "db/vault_holder.h"
#include "db/vault_image.h"
#include "db/workspace_location.h"
#include "db/write_lock.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

// The temp file sits beside its target, so the rename stays on one file system and readers see the
// old file or the whole new one. A folder that cannot be created shows up as a failed temp write,
// and both failure paths try to delete the temp file, which holds plaintext.
Status write_plain(const fs::path& file, std::string_view plain) {
  std::error_code ignored;
  fs::create_directories(file.parent_path(), ignored);
  const fs::path temp = database_sibling(file, "db.plain.tmp");
  if (auto failed = write_file_synced(temp, plain)) {
    fs::remove(temp, ignored);
    return fail("Failed to write plaintext DB temp file: " + describe_os_error(failed->code));
  }
  if (auto moved = rename_replace(temp, file)) {
    fs::remove(temp, ignored);
    std::clog << "[Kestry Security | Vault] Error exporting plaintext DB: "
              << describe_os_error(moved) << std::endl;
    return fail("Failed to export plaintext DB: " + describe_os_error(moved));
  }
  (void)fsync_directory(file.parent_path());
  return {};
}

Status unseal_files_of(const std::optional<std::string>& folder,
                       const std::optional<SecretBytes>& key) {
  if (!folder || folder->empty()) return {};
  // Without a key nothing sealed opens, and the unsealing says so.
  const SecretBytes none;
  if (auto unsealed = unseal_workspace_files(*folder, key ? *key : none); !unsealed) {
    return fail("Failed to unseal the workspace's files: " + unsealed.message());
  }
  return {};
}

Status export_from_memory(HeldVault& vault, const std::optional<std::string>& workspace,
                          const std::optional<SecretBytes>& key) {
  const std::optional<std::string> folder =
      vault.workspace && !vault.workspace->empty() ? vault.workspace : resolve_workspace(workspace);
  if (folder) {
    // Changes that exist only in other devices' sealed frames reach the database first. Under
    // the write lock the replay lock is only tried: a replay running now takes them in itself.
    if (auto replay = try_replay_lock(); replay.owns_lock()) {
      (void)ingest_external_changes(*folder, vault.conn, /*resume=*/false);
    }
  }
  if (auto unsealed = unseal_files_of(folder, key); !unsealed) return unsealed;
  SerializedDatabase plain = serialize_database(vault.conn.handle());
  if (!plain.bytes) {
    return fail(std::string("Failed to serialize in-memory vault: ") +
                sqlite3_errmsg(vault.conn.handle()));
  }
  if (auto written = write_plain(vault.db_file, plain.view()); !written) return written;
  plain.bytes.reset();
  std::clog << "[Kestry Security | Vault] Database exported as plaintext on disk." << std::endl;
  // Dropped after the write has succeeded, so a failed export leaves the held database in use. The
  // memory database itself lives on until the caller's vault.conn closes.
  drop_vault_holder();
  return {};
}

Status export_from_file(const fs::path& file, const std::optional<std::string>& workspace,
                        const std::optional<SecretBytes>& key) {
  // Comes before the key check, so a repeated export of an already plain file succeeds with the
  // vault locked.
  if (!holds_sealed_database(file)) return {};
  if (!key) {
    return fail(
        "Cannot export encrypted vault to plaintext: vault is locked and MEK is unavailable");
  }
  if (auto unsealed = unseal_files_of(resolve_workspace(workspace), key); !unsealed) {
    return unsealed;
  }
  auto image = read_database_file(file);
  if (!image) return image.error();
  if (image->size() <= 11) return fail(kImageTooShortMessage);
  // plain is a view into image's buffer, decrypted where it lies, so image has to outlive the
  // write below.
  auto plain = open_database_image_in_place(key->span(), image->span());
  if (!plain) return plain.error();
  if (auto written =
          write_plain(file, {reinterpret_cast<const char*>(plain->data()), plain->size()});
      !written) {
    return fail("Failed to write decrypted database to disk: " + written.message());
  }
  std::clog << "[Kestry Security | Vault] Database exported as plaintext on disk from "
               "decrypted file."
            << std::endl;
  return {};
}

}  // namespace

Status export_vault_plaintext(const std::optional<std::string>& workspace) {
  const std::optional<SecretBytes> key = get_active_master_key();
  WriteLockUnlessHeld writers(write_lock_token());
  const fs::path configured = workspace_db_path(workspace);
  fs::path file = configured;
  if (auto held = connect_to_held_vault()) {
    // A holder that exists but cannot be opened ends the export instead of falling through to the
    // file on disk.
    if (!*held) return fail(held->message());
    file = (*held)->db_file;
    if (auto exported = export_from_memory(**held, workspace, key); !exported) return exported;
  } else if (auto exported = export_from_file(file, workspace, key); !exported) {
    return exported;
  }
  std::error_code ignored;
  fs::remove(database_sibling(file, "db-wal"), ignored);
  fs::remove(database_sibling(file, "db-shm"), ignored);
  record_db_file_snapshot(file);
  // Uses the path as workspace_db_path spells it, since the holder's db_file has been made
  // absolute and normalized and may read differently.
  schema_ensured_paths().forget(configured.string());
  return {};
}

}  // namespace kestry::db
