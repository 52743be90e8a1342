// The statements a connection has prepared, kept for the next use of the same text on it.
//
// A connection lives for one operation, but some operations run the same few statements once
// per page over thousands of pages (an import, a replay, an indexing pass), and preparing them
// again each time cost more than running them. A statement comes back here reset and with its
// bindings cleared, so it holds no lock, no transaction and no bound text between uses. Only a
// bounded number of texts are kept: statements built with their values in the text would
// otherwise pile up.
//
// Thread-safety: as its connection, one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3_stmt;

namespace kestry::db {

class KeptStatements {
 public:
  static constexpr std::size_t kMaxKept = 64;

  KeptStatements() = default;
  KeptStatements(const KeptStatements&) = delete;
  KeptStatements& operator=(const KeptStatements&) = delete;
  ~KeptStatements();

  // A kept statement for exactly this text, now out of the cache; null when none is kept.
  sqlite3_stmt* take(std::string_view sql);
  // Keeps `stmt` (reset, bindings cleared) under its own text, or finalizes it when the cache
  // is full or already holds one for that text.
  void give_back(sqlite3_stmt* stmt);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, Hash, std::equal_to<>> kept_;
};

}  // namespace kestry::db
