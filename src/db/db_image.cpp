#include "db/db_image.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "db/query.h"
#include "db/seam_slot.h"

namespace kestry::db {
namespace {

constexpr std::string_view kPlainHeader{"SQLite format 3\0", 16};
constexpr std::size_t kNonceSize = 12;

class NoOpener final : public SealedImageOpener {
 public:
  std::optional<SecretBytes> open(std::span<const std::uint8_t>,
                                  std::span<const std::uint8_t>) override {
    return std::nullopt;
  }
};

SeamSlot<SealedImageOpener>& opener_slot() {
  static SeamSlot<SealedImageOpener> instance(std::make_shared<NoOpener>());
  return instance;
}

bool is_plain_image(std::span<const std::uint8_t> image) {
  return image.size() >= kPlainHeader.size() &&
         std::memcmp(image.data(), kPlainHeader.data(), kPlainHeader.size()) == 0;
}

// An image written in WAL mode would make SQLite look for a WAL file the in-memory database
// cannot have; the file format versions go back to the rollback journal's.
void use_rollback_journal(std::span<std::uint8_t> image) {
  if (image.size() < 20) return;
  for (const std::size_t at : {std::size_t{18}, std::size_t{19}}) {
    if (image[at] == 2) image[at] = 1;
  }
}

// Nothing unless the image reads as a sound database under the defensive settings.
std::optional<Connection> deserialize(std::span<const std::uint8_t> plain) {
  auto conn = Connection::open(":memory:");
  if (!conn) return std::nullopt;
  sqlite3* handle = conn->handle();
  // The merge reads tables only: views and triggers of a copy are refused outright.
  for (const int setting :
       {SQLITE_DBCONFIG_DEFENSIVE, SQLITE_DBCONFIG_ENABLE_VIEW, SQLITE_DBCONFIG_ENABLE_TRIGGER}) {
    const int on = setting == SQLITE_DBCONFIG_DEFENSIVE ? 1 : 0;
    if (sqlite3_db_config(handle, setting, on, nullptr) != SQLITE_OK) return std::nullopt;
  }
  auto* buffer = static_cast<std::uint8_t*>(sqlite3_malloc64(plain.size()));
  if (buffer == nullptr) return std::nullopt;
  std::memcpy(buffer, plain.data(), plain.size());
  use_rollback_journal({buffer, plain.size()});
  // With FREEONCLOSE SQLite owns the buffer from here on, also when deserialising fails.
  const auto size = static_cast<sqlite3_int64>(plain.size());
  if (sqlite3_deserialize(handle, "main", buffer, size, size,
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

void install_sealed_image_opener(std::shared_ptr<SealedImageOpener> opener) {
  opener_slot().install(std::move(opener));
}

std::optional<Connection> open_db_image(std::span<const std::uint8_t> image, ImageKey key) {
  if (image.empty()) return std::nullopt;
  if (is_plain_image(image)) return deserialize(image);
  if (!key || image.size() < kNonceSize) return std::nullopt;
  std::optional<SecretBytes> plain = opener_slot().get()->open(image, *key);
  if (!plain) return std::nullopt;
  return deserialize(plain->span());
}

}  // namespace kestry::db
