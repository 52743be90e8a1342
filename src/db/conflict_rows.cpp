#include "db/conflict_rows.h"

#include <cstdint>

#include "common/sha256.h"
#include "db/query.h"

namespace kestry::db {

std::string entry_conflict_id(const std::string& device_id, std::uint64_t seq) {
  return "conf_" + device_id + "_" + std::to_string(seq);
}

std::string merge_conflict_id(const std::string& relative_path, const std::string& hash_a,
                              const std::string& hash_b) {
  const bool a_first = hash_a <= hash_b;
  const std::string& low = a_first ? hash_a : hash_b;
  const std::string& high = a_first ? hash_b : hash_a;
  // The path may hold any character; the separators cannot occur in a hash.
  return "conf_merge_" + sha256_hex(relative_path + '\n' + low + '\n' + high).substr(0, 32);
}

DbStatus query_conflict_exists(const Connection& conn, const std::string& id) {
  return query_row_exists(conn, "SELECT 1 FROM _document_conflicts WHERE id = ?1", {id});
}

DbStatus write_conflict_record(const Connection& conn, const DocumentConflict& conflict) {
  return status_of(conn.execute(
      "INSERT OR REPLACE INTO _document_conflicts (id, relative_path, local_content, "
      "remote_content, base_content, remote_device_id, created_hlc, resolved) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)",
      {conflict.id, conflict.relative_path, conflict.local_content, conflict.remote_content,
       conflict.base_content, conflict.remote_device_id, conflict.created_hlc}));
}

}  // namespace kestry::db
