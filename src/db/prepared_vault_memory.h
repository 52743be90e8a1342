// The memory database of a sealed vault image made ready while the key is still being derived.
//
// The first write to each page of a new memory database is much of what a load costs beyond
// the key's derivation (in 4 KiB pages several milliseconds a megabyte on some machines; in the
// huge pages of db/sqlite_memory.h still tens of milliseconds for 100 MB), and it needs no key:
// it is done beforehand, on a thread of its own, by filling the database file with zeros up to
// the size of the image's plain text. The load then writes into memory that is already there
// (as far as the filling came before the key was ready), and ends the file where the image it
// opens ends, whatever it was prepared for.
//
//   auto prepared = PreparedVaultMemory::start(workspace);
//   auto key = derive(...);
//   load_vault_into_memory(workspace, key, std::move(prepared));
//
// Nothing is prepared for a missing, empty or plain file, or when no thread can be started.
// Dropping a preparation stops it at its next step and frees what it filled.
//
// Thread-safety: one owner; `take` once.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "db/vault_memory_file.h"

namespace kestry::db {

struct PreparedMemory {
  std::filesystem::path file;  // the sealed `kestry.db` it was prepared for
  std::size_t sealed_size = 0;
  VaultMemory memory;
};

class PreparedVaultMemory {
 public:
  PreparedVaultMemory() = default;  // nothing prepared
  static PreparedVaultMemory start(const std::optional<std::string>& workspace);

  PreparedVaultMemory(PreparedVaultMemory&&) noexcept = default;
  PreparedVaultMemory& operator=(PreparedVaultMemory&&) noexcept;
  ~PreparedVaultMemory();

  // Waits until the preparation has ended.
  void wait() const;
  // Stops the preparation at its next step; what it made, if anything.
  std::optional<PreparedMemory> take();

 private:
  void stop();
  std::unique_ptr<std::atomic<bool>> stopped_;
  std::future<std::optional<PreparedMemory>> ready_;
};

}  // namespace kestry::db
