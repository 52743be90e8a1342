// A database image held in memory (a copy of the workspace database that another device left in
// the shared folder) opened as a private in-memory connection of its own, never by opening the
// file in place.
//
// The image comes from outside: before it is handed out the connection is made defensive
// (SQLITE_DBCONFIG_DEFENSIVE, `trusted_schema` off, views and triggers refused: a copy is read
// table by table and a hostile one cannot run anything of its own), query-only, and the image
// must pass `PRAGMA quick_check`. A half-written,
// damaged or hostile image therefore opens as nothing rather than as a connection that fails
// later.
//
// A sealed image (the vault's encrypted form, db/vault_image.h) is opened with the key it was
// sealed under; without it, or with another key, it opens as nothing and its file stays for a
// later ingest.
//
//   if (auto copy = open_db_image(bytes, key)) merge(live, *copy);
//
// Thread-safety: `open_db_image` may be called from any thread; the connection it returns
// belongs to the caller's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "db/connection.h"

namespace kestry::db {

using ImageKey = std::optional<std::span<const std::uint8_t>>;

// Nothing for empty bytes, a sealed image without a key or that the key does not open, and an
// image SQLite cannot read or that fails its quick check.
std::optional<Connection> open_db_image(std::span<const std::uint8_t> image, ImageKey key);

}  // namespace kestry::db
