#include "db/db_image.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <utility>

#include "common/aes_gcm.h"
#include "common/secret.h"
#include "db/query.h"
#include "db/vault_image.h"

namespace kestry::db {
namespace {

// Wiped before it is freed: it may hold a decrypted image.
struct SqliteFree {
  void operator()(std::uint8_t* buffer) const {
    wipe_bytes({buffer, static_cast<std::size_t>(sqlite3_msize(buffer))});
    sqlite3_free(buffer);
  }
};
using SqliteBuffer = std::unique_ptr<std::uint8_t, SqliteFree>;

// The plain image in a buffer of SQLite's allocator, which `sqlite3_deserialize` takes over. A
// sealed image is decrypted inside that buffer, so no second plaintext copy is made.
std::optional<std::pair<SqliteBuffer, std::size_t>> plain_buffer(
    std::span<const std::uint8_t> image, ImageKey key) {
  const bool plain = is_plain_database(image);
  if (!plain && (!key || image.size() < kAesGcmNonceSize)) return std::nullopt;
  SqliteBuffer buffer(static_cast<std::uint8_t*>(sqlite3_malloc64(image.size())));
  if (!buffer) return std::nullopt;
  std::memcpy(buffer.get(), image.data(), image.size());
  if (plain) return std::pair(std::move(buffer), image.size());
  auto opened = open_database_image_in_place(*key, {buffer.get(), image.size()});
  if (!opened) return std::nullopt;
  std::memmove(buffer.get(), opened->data(), opened->size());
  // What lies past the image now is the tail of its own plaintext.
  std::memset(buffer.get() + opened->size(), 0, image.size() - opened->size());
  return std::pair(std::move(buffer), opened->size());
}

// Nothing unless the image reads as a sound database under the defensive settings.
std::optional<Connection> deserialize(SqliteBuffer buffer, std::size_t size) {
  auto conn = Connection::open(":memory:");
  if (!conn) return std::nullopt;
  sqlite3* handle = conn->handle();
  // The merge reads tables only: views and triggers of a copy are refused outright.
  for (const int setting :
       {SQLITE_DBCONFIG_DEFENSIVE, SQLITE_DBCONFIG_ENABLE_VIEW, SQLITE_DBCONFIG_ENABLE_TRIGGER}) {
    const int on = setting == SQLITE_DBCONFIG_DEFENSIVE ? 1 : 0;
    if (sqlite3_db_config(handle, setting, on, nullptr) != SQLITE_OK) return std::nullopt;
  }
  use_rollback_journal({buffer.get(), size});
  // With FREEONCLOSE SQLite owns the buffer from here on, also when deserialising fails.
  const auto length = static_cast<sqlite3_int64>(size);
  if (sqlite3_deserialize(handle, "main", buffer.release(), length, length,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
      SQLITE_OK) {
    return std::nullopt;
  }
  if (!conn->execute_batch("PRAGMA trusted_schema = OFF; PRAGMA query_only = ON")) {
    return std::nullopt;
  }
  auto verdict = query_row_first_text(*conn, "PRAGMA quick_check", {});
  if (!verdict || *verdict != "ok") return std::nullopt;
  return std::move(*conn);
}

}  // namespace

std::optional<Connection> open_db_image(std::span<const std::uint8_t> image, ImageKey key) {
  if (image.empty()) return std::nullopt;
  auto plain = plain_buffer(image, key);
  if (!plain) return std::nullopt;
  return deserialize(std::move(plain->first), plain->second);
}

}  // namespace kestry::db
