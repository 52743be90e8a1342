#include "db/dangling_references.h"

#include <iostream>
#include <string>
#include <vector>

#include "db/query.h"

namespace kestry::db {
namespace {

struct Violation {
  std::string table;
  std::optional<int64_t> rowid;
  std::string parent;
  int64_t fk_id = 0;
};

struct ForeignKeyColumn {
  std::string column;
  std::string on_delete;
};

// Table and column names come from the database file itself, which may have arrived from
// another device, so they are quoted as identifiers, never pasted.
std::string quote_identifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

DbStatus clear_dangling_references(const Connection& conn) {
  // A cascade can leave a new dangling reference behind (a subtask of a deleted task), so
  // check again until nothing is left or nothing more can be cleared.
  for (int round = 0; round < 16; ++round) {
    auto violations = query_list_strict(conn, "PRAGMA foreign_key_check", {}, [](Row& row) {
      Violation v;
      v.table = row.text(0);
      v.rowid = row.optional_integer(1);
      v.parent = row.text(2);
      v.fk_id = row.integer(3);
      return v;
    });
    if (!violations) return violations.error();
    bool cleared = false;
    for (const Violation& v : *violations) {
      if (!v.rowid) continue;
      auto columns = query_list_strict(
          conn, "SELECT \"from\", on_delete FROM pragma_foreign_key_list(?1) WHERE id = ?2",
          {v.table, v.fk_id}, [](Row& row) {
            ForeignKeyColumn c;
            c.column = row.text(0);
            c.on_delete = row.text(1);
            return c;
          });
      if (!columns) return columns.error();
      if (columns->empty()) continue;
      const std::string& rule = columns->front().on_delete;
      std::string sql;
      if (rule == "CASCADE") {
        sql = "DELETE FROM " + quote_identifier(v.table) + " WHERE rowid = ?1";
      } else if (rule == "SET NULL") {
        sql = "UPDATE " + quote_identifier(v.table) + " SET ";
        for (size_t i = 0; i < columns->size(); ++i) {
          if (i > 0) sql += ", ";
          sql += quote_identifier((*columns)[i].column) + " = NULL";
        }
        sql += " WHERE rowid = ?1";
      } else {
        continue;  // no rule to follow: the reference stays as it is
      }
      if (auto r = conn.execute(sql, {*v.rowid}); !r) return r.error();
      cleared = true;
      std::clog << "[Kestry Database] Cleared a dangling reference of " << v.table << " (row "
                << *v.rowid << ") to " << v.parent << " (" << rule << ")\n";
    }
    if (!cleared) return {};
  }
  return {};
}

}  // namespace kestry::db
