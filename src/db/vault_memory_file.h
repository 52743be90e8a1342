// The file of a vault's memory database, written below SQLite through its VFS.
//
// A new memory database is given its image through `xWrite` the way SQLite's own copy would put
// it there page by page, without the pages' round trip through a second database. Nothing may
// have read the database yet: its connection is fresh, and no other connection knows its name.
//
// Thread-safety: a MemoryFile belongs to the thread that holds its keeper connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"
#include "db/connection.h"

struct sqlite3_file;

namespace kestry::db {

// A memory database of a name no load has used, and the connection that keeps it alive, with its
// size limit lifted: a workspace of a hundred thousand pages comes near SQLite's 1 GiB, and past
// it the vault could no longer be opened, nor written to once open.
struct VaultMemory {
  std::string uri;
  Connection keeper;
};
Result<VaultMemory> open_vault_memory_database();

class MemoryFile {
 public:
  static Result<MemoryFile> of(const Connection& keeper);

  Status write(std::span<const std::uint8_t> bytes, std::size_t offset) const;
  // Ends the file at `size` when it is longer; bytes past it were never part of the image.
  void end_at(std::size_t size) const;
  // Overwrites what was written: bytes whose tag did not match never stay behind in memory.
  void wipe() const;

 private:
  MemoryFile(const Connection& keeper, sqlite3_file* file) : keeper_(&keeper), file_(file) {}
  const Connection* keeper_;
  sqlite3_file* file_;
};

}  // namespace kestry::db
