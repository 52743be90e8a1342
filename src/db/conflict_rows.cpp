/*
 * Stores document conflicts under ids derived from what caused them, so meeting the same conflict
 * again gives the same id. Callers can build an id, ask whether it is recorded, and write the
 * record. Open records are listed until they are marked resolved, which keeps the row.
 */
#include "db/conflict_rows.h"

#include <cstdint>

#include "common/sha256.h"
#include "db/query.h"

namespace kestry::db {

// Device "dev_x" with sequence 12 gives "conf_dev_x_12".
std::string entry_conflict_id(const std::string& device_id, std::uint64_t seq) {
  return "conf_" + device_id + "_" + std::to_string(seq);
}

std::string merge_conflict_id(const std::string& relative_path, const std::string& hash_a,
                              const std::string& hash_b) {
  // Sorting the hashes makes the id independent of which side is local: ("b7", "a1") and ("a1",
  // "b7") both hash as "a1" then "b7".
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
  // The record is written as open, whatever conflict.resolved says. Replacing a row with the same
  // id therefore reopens a conflict that was already resolved.
  return status_of(conn.execute(
      "INSERT OR REPLACE INTO _document_conflicts (id, relative_path, local_content, "
      "remote_content, base_content, remote_device_id, created_hlc, resolved) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)",
      {conflict.id, conflict.relative_path, conflict.local_content, conflict.remote_content,
       conflict.base_content, conflict.remote_device_id, conflict.created_hlc}));
}

DbResult<std::vector<DocumentConflict>> list_open_conflicts(const Connection& conn) {
  auto stmt = conn.prepare(
      "SELECT id, relative_path, local_content, remote_content, base_content, remote_device_id, "
      "created_hlc, resolved FROM _document_conflicts WHERE resolved = 0 "
      "ORDER BY created_hlc DESC");
  if (!stmt) return stmt.error();
  return query_list_skipping(*stmt, {}, [](Row& row) {
    DocumentConflict c;
    c.id = row.text(0);
    c.relative_path = row.text(1);
    c.local_content = row.text(2);
    c.remote_content = row.text(3);
    c.base_content = row.text(4);
    c.remote_device_id = row.text(5);
    c.created_hlc = row.text(6);
    c.resolved = row.flag(7);
    return c;
  });
}

std::optional<std::string> conflict_note_path(const Connection& conn, const std::string& id) {
  auto path = query_row_first_text(
      conn, "SELECT relative_path FROM _document_conflicts WHERE id = ?1", {id});
  if (!path) return std::nullopt;
  return std::move(*path);
}

DbStatus mark_conflict_resolved(const Connection& conn, const std::string& id) {
  // An id that matches no row changes nothing, and SQLite does not treat that as an error.
  return status_of(conn.execute("UPDATE _document_conflicts SET resolved = 1 WHERE id = ?1", {id}));
}

}  // namespace kestry::db
