#include "db/vault_load.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "common/aes_gcm.h"
#include "common/atomic_file.h"
#include "common/secret.h"
#include "common/unique_fd.h"
#include "db/db_file_snapshots.h"
#include "db/outside_changes.h"
#include "db/page_indexer.h"
#include "db/prepared_vault_memory.h"
#include "db/replay_lock.h"
#include "db/schema.h"
#include "db/unindexed_pages.h"
#include "db/vault_file_sealing.h"
#include "db/vault_holder.h"
#include "db/vault_image.h"
#include "db/vault_memory_file.h"
#include "db/vault_persist.h"
#include "db/wal_keeper.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "db/write_lock.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

// Pieces of a sealed image: small enough to stay in the processor's cache between the read, the
// opening and the write into the memory database.
constexpr std::size_t kStreamChunk = std::size_t{1} << 20;
constexpr std::size_t kSealedFrame = kAesGcmNonceSize + kAesGcmTagSize;

Error read_failure(int error) {
  return fail("Failed to read database file: " +
              describe_os_error(std::error_code(error, std::generic_category())));
}

// `kestry.db` opened for reading, with its size; nothing when there is no file.
struct OpenedFile {
  UniqueFd fd;
  std::size_t size = 0;
};

Result<std::optional<OpenedFile>> open_image_file(const fs::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::optional<OpenedFile>();
    return read_failure(errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return read_failure(errno);
  if (S_ISDIR(st.st_mode)) return read_failure(EISDIR);
  return std::optional<OpenedFile>(OpenedFile{std::move(fd), static_cast<std::size_t>(st.st_size)});
}

// Up to `into.size()` bytes from `offset`; fewer only at the end of the file.
Result<std::size_t> read_at(int fd, std::span<std::uint8_t> into, std::size_t offset) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd, into.data() + done, into.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return read_failure(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// The whole of a plain file, read into a buffer that wipes itself.
Result<SecretBytes> read_whole(int fd, std::size_t size) {
  SecretBytes bytes(size);
  auto done = read_at(fd, bytes.span(), 0);
  if (!done) return done.error();
  if (*done < bytes.size()) bytes.resize(*done);  // a file cut short meanwhile
  return bytes;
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

// A sealed image, opened piece by piece straight into the keeper's database: neither the sealed
// file nor the plain database is ever held whole outside SQLite. Reading 100 MB into one buffer,
// opening it there and copying it in cost more than an unlock may take beyond the key's
// derivation.
Status stream_sealed_image(const OpenedFile& opened, const SecretBytes& key,
                           const MemoryFile& memory) {
  if (opened.size < kSealedFrame) return fail(kImageTooShortMessage);
  std::array<std::uint8_t, kAesGcmNonceSize> nonce{};
  std::array<std::uint8_t, kAesGcmTagSize> tag{};
  const std::size_t body = opened.size - kSealedFrame;
  for (auto [into, at] : {std::pair{std::span<std::uint8_t>(nonce), std::size_t{0}},
                          std::pair{std::span<std::uint8_t>(tag), kAesGcmNonceSize + body}}) {
    auto got = read_at(opened.fd.get(), into, at);
    if (!got) return got.error();
    if (*got < into.size()) return fail(kImageTooShortMessage);
  }
  auto opening = AesGcmOpening::begin(key.span(), nonce);
  if (!opening) return opening.error();

  // One piece at a time on this thread. With its memory in huge pages, filled beforehand
  // (db/prepared_vault_memory.h), writing into the memory database is the cheap part; a thread
  // per piece to open the next one beside it cost more in thread starts and, on a loaded
  // machine, in waits to be scheduled than it saved.
  const std::size_t piece_size = std::min(kStreamChunk, body);
  std::vector<std::uint8_t> sealed_piece(piece_size);
  SecretBytes plain_piece(piece_size);
  const auto open_piece = [&](std::size_t at) -> Status {
    const std::size_t size = std::min(piece_size, body - at);
    const auto sealed = std::span<std::uint8_t>(sealed_piece).first(size);
    const auto plain = plain_piece.span().first(size);
    auto got = read_at(opened.fd.get(), sealed, kAesGcmNonceSize + at);
    if (!got) return got.error();
    if (*got < size) return fail(kImageTooShortMessage);  // cut short while it was read
    if (auto opened_piece = opening->update(sealed, plain); !opened_piece) return opened_piece;
    if (at == 0) use_rollback_journal(plain);
    return memory.write(plain, at);
  };
  Status streamed;
  for (std::size_t at = 0; streamed && at < body; at += piece_size) streamed = open_piece(at);
  if (streamed) streamed = opening->finish(tag);
  if (!streamed) memory.wipe();
  return streamed;
}

// The image inside the file, into the keeper's database; whether it was a plain legacy file.
Result<bool> load_file(const fs::path& file, const SecretBytes& key, const Connection& keeper) {
  auto opened = open_image_file(file);
  if (!opened) return opened.error();
  if (!*opened || (*opened)->size == 0) {
    // A database prepared for an image that has gone starts empty all the same.
    if (auto memory = MemoryFile::of(keeper)) memory->end_at(0);
    return false;
  }
  if ((*opened)->size < 16) return fail(kImageTooShortMessage);
  auto memory = MemoryFile::of(keeper);
  if (!memory) return memory.error();

  std::array<std::uint8_t, 16> header{};
  if (auto got = read_at((*opened)->fd.get(), header, 0); !got) return got.error();
  if (!is_plain_database(header)) {
    if (auto streamed = stream_sealed_image(**opened, key, *memory); !streamed) {
      return streamed.error();
    }
    // A database prepared for a longer image keeps none of its zeros.
    memory->end_at((*opened)->size - kSealedFrame);
    std::clog << "[Kestry Security | Vault] In-memory database loaded successfully." << std::endl;
    return false;
  }

  std::clog << "[Kestry Security | Vault] Migrating unencrypted legacy database file to "
               "in-memory encrypted vault..."
            << std::endl;
  fold_legacy_file(file);
  // Read once folded; when the file cannot be opened again, the one already open is read.
  auto plain = [&]() -> Result<SecretBytes> {
    if (auto again = open_image_file(file); again && *again) {
      if (auto folded = read_whole((**again).fd.get(), (**again).size)) return folded;
    }
    return read_whole((*opened)->fd.get(), (*opened)->size);
  }();
  if (!plain) return plain.error();
  use_rollback_journal(plain->span());
  if (auto copied = memory->write(plain->span(), 0); !copied) return copied.error();
  memory->end_at(plain->size());
  std::clog << "[Kestry Security | Vault] In-memory database loaded successfully." << std::endl;
  return true;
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
                              const SecretBytes& master_key, PreparedVaultMemory prepared) {
  WriteLockUnlessHeld one_load_at_a_time(write_lock_token());
  const fs::path file = workspace_db_path(workspace);
  if (vault_holder_serves(file)) return {};

  std::clog << "[Kestry Security | Vault] Opening in-memory vault holder connection..."
            << std::endl;
  // The settings come after the image: they read the schema of what is there.
  std::optional<PreparedMemory> ready = prepared.take();
  if (ready && ready->file != file) ready.reset();
  Result<VaultMemory> memory =
      ready ? Result<VaultMemory>(std::move(ready->memory)) : open_vault_memory_database();
  if (!memory) return memory.error();
  const std::string& uri = memory->uri;
  const Connection& keeper = memory->keeper;
  auto migrated = load_file(file, master_key, keeper);
  if (!migrated) return migrated.error();
  if (auto set = apply_vault_memory_settings(keeper); !set) return fail(set.message());
  if (auto schema = ensure_workspace_schema(keeper); !schema) return fail(schema.message());
  const bool unindexed = any_unindexed_pages(keeper);

  // Installed before the follow-up work, which opens connections of its own: they must find
  // the holder rather than start a second load. No other writer runs meanwhile.
  install_vault_holder(workspace, file, uri, std::move(memory->keeper));
  bool persist = *migrated;
  if (const std::optional<std::string> folder = resolve_workspace(workspace)) {
    pin_workspace_folder(*folder);
    if (*migrated) {
      if (auto sealed = seal_workspace_files(*folder, master_key); !sealed) {
        std::clog << "[Kestry Security | Vault] Not every file beside the database was sealed: "
                  << sealed.message() << std::endl;
      }
    }
    if (take_in_outside_changes(*folder, uri)) persist = true;
  }
  record_db_file_snapshot(file);
  if (persist) (void)persist_vault_now();
  if (unindexed) index_unindexed_pages(workspace);
  return {};
}

}  // namespace kestry::db
