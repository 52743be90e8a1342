/*
 * Creates the memory database that a vault is loaded into and writes its bytes through SQLite's
 * own file methods. A caller opens the database, gets its file with MemoryFile::of, writes the
 * image by offset, then trims the end, or wipes it all on failure. MemoryFile only borrows the
 * keeper connection, so that connection must stay open and in place meanwhile.
 */
#include "db/vault_memory_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "common/secret.h"
#include "db/vault_holder.h"

namespace kestry::db {
namespace {

// xWrite takes its length as an int, so longer input is split: 150 MiB goes out as 64, 64 and 22
// MiB.
constexpr std::size_t kWriteChunk = std::size_t{64} << 20;

// Its bound is the memory the process can have.
void lift_memory_size_limit(const Connection& keeper) {
  sqlite3_int64 limit = std::numeric_limits<sqlite3_int64>::max() / 4;
  (void)sqlite3_file_control(keeper.handle(), "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
}

}  // namespace

Result<VaultMemory> open_vault_memory_database() {
  std::string uri = next_vault_memory_uri();
  auto keeper = Connection::open(uri);
  if (!keeper) return fail(keeper.message());
  lift_memory_size_limit(*keeper);
  return VaultMemory{std::move(uri), std::move(*keeper)};
}

Result<MemoryFile> MemoryFile::of(const Connection& keeper) {
  sqlite3_file* file = nullptr;
  const int found =
      sqlite3_file_control(keeper.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file);
  // A call that succeeds without yielding a usable file is reported as SQLITE_CANTOPEN, since the
  // text for SQLITE_OK would read as no error.
  if (found != SQLITE_OK || file == nullptr || file->pMethods == nullptr) {
    return fail(std::string("Failed to initialize in-memory backup to shared cache: ") +
                sqlite3_errstr(found == SQLITE_OK ? SQLITE_CANTOPEN : found));
  }
  return MemoryFile(keeper, file);
}

Status MemoryFile::write(std::span<const std::uint8_t> bytes, std::size_t offset) const {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t chunk = std::min(kWriteChunk, bytes.size() - done);
    const int rc = file_->pMethods->xWrite(file_, bytes.data() + done, static_cast<int>(chunk),
                                           static_cast<sqlite3_int64>(offset + done));
    if (rc != SQLITE_OK) {
      return fail(std::string("Failed to complete in-memory backup to shared cache: ") +
                  sqlite3_errstr(rc));
    }
    done += chunk;
  }
  return {};
}

void MemoryFile::end_at(std::size_t size) const {
  sqlite3_int64 now = 0;
  // Shrinks only: a 100 MiB file given 60 MiB is cut, a 40 MiB one stays.
  if (file_->pMethods->xFileSize(file_, &now) == SQLITE_OK &&
      now > static_cast<sqlite3_int64>(size)) {
    (void)file_->pMethods->xTruncate(file_, static_cast<sqlite3_int64>(size));
  }
}

void MemoryFile::wipe() const {
  sqlite3_int64 size = 0;
  // NOCOPY yields the database's own bytes, so the wipe reaches them and there is nothing to free.
  if (unsigned char* data =
          sqlite3_serialize(keeper_->handle(), "main", &size, SQLITE_SERIALIZE_NOCOPY)) {
    wipe_bytes({data, static_cast<std::size_t>(size)});
  }
}

}  // namespace kestry::db
