#include "db/vault_load.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <span>
#include <system_error>

#include "common/atomic_file.h"
#include "common/unique_fd.h"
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

constexpr std::size_t kWriteChunk = std::size_t{64} << 20;

// The whole of `kestry.db`, read straight into a buffer that wipes itself (once decrypted it
// holds the plain database); false when there is no file.
Result<bool> read_into(const fs::path& file, SecretBytes& buffer) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  const auto failed = [] {
    return fail("Failed to read database file: " +
                describe_os_error(std::error_code(errno, std::generic_category())));
  };
  if (!fd.valid()) {
    if (errno == ENOENT) return false;
    return failed();
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failed();
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return failed();
  }
  SecretBytes bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed();
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done < bytes.size()) bytes.resize(done);  // a file cut short meanwhile
  buffer = std::move(bytes);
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

// The plain image becomes the new memory database's file in one write through its VFS, the way
// SQLite's own copy would put it there page by page, without the pages' round trip through a
// second database. Nothing has read the new database yet: its connection is fresh, and no other
// connection knows its name before the holder is installed.
Status copy_into(const Connection& keeper, std::span<const std::uint8_t> plain) {
  sqlite3_file* file = nullptr;
  const int found = sqlite3_file_control(keeper.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file);
  if (found != SQLITE_OK || file == nullptr || file->pMethods == nullptr) {
    return fail(std::string("Failed to initialize in-memory backup to shared cache: ") +
                sqlite3_errstr(found == SQLITE_OK ? SQLITE_CANTOPEN : found));
  }
  for (std::size_t done = 0; done < plain.size();) {
    const std::size_t chunk = std::min(kWriteChunk, plain.size() - done);
    const int rc = file->pMethods->xWrite(file, plain.data() + done, static_cast<int>(chunk),
                                          static_cast<sqlite3_int64>(done));
    if (rc != SQLITE_OK) {
      return fail(std::string("Failed to complete in-memory backup to shared cache: ") +
                  sqlite3_errstr(rc));
    }
    done += chunk;
  }
  return {};
}

// The image inside the file, into the keeper's database; whether it was a plain legacy file.
Result<bool> load_file(const fs::path& file, const SecretBytes& key, const Connection& keeper) {
  SecretBytes buffer;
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
  // The settings come after the image: they read the schema of what is there.
  auto keeper = Connection::open(uri);
  if (!keeper) return fail(keeper.message());
  auto migrated = load_file(file, master_key, *keeper);
  if (!migrated) return migrated.error();
  if (auto set = apply_vault_memory_settings(*keeper); !set) return fail(set.message());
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
