/*
 * Builds one UPDATE from the given pairs; the unnumbered placeholders bind in list order, the id
 * last.
 */
#include "db/column_update.h"

namespace kestry::db {

DbStatus update_columns_by_id(const Connection& conn, std::string_view table,
                              const std::string& id, const ColumnSets& sets) {
  std::string sql = "UPDATE " + std::string(table) + " SET ";
  Params params;
  for (const auto& [column, value] : sets) {
    sql += column + " = ?, ";
    params.push_back(value);
  }
  // Follows the trailing comma, and keeps the SQL valid when sets is empty.
  sql += "updated_at = CURRENT_TIMESTAMP WHERE id = ?";
  params.push_back(id);
  return status_of(conn.execute(sql, params));
}

}  // namespace kestry::db
