// SQLite's serialised copy of a database (`sqlite3_serialize`): plaintext of a vault, so it is
// wiped before SQLite frees it.
//
// Thread-safety: plain value.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "common/secret.h"

namespace kestry::db {

struct SerializedFree {
  void operator()(unsigned char* bytes) const {
    wipe_bytes({bytes, static_cast<std::size_t>(sqlite3_msize(bytes))});
    sqlite3_free(bytes);
  }
};

struct SerializedDatabase {
  std::unique_ptr<unsigned char, SerializedFree> bytes;
  sqlite3_int64 size = 0;

  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size)};
  }
};

// The "main" schema of `db`; empty `bytes` when SQLite could not serialise it.
inline SerializedDatabase serialize_database(sqlite3* db) {
  SerializedDatabase out;
  out.bytes.reset(sqlite3_serialize(db, "main", &out.size, 0));
  return out;
}

}  // namespace kestry::db
