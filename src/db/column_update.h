// One row's columns set by name, with its change time: the partial update that the planner's
// update commands share. Table and column names come from our own code, never from a caller;
// every value is bound.
//
// Thread-safety: on the caller's own connection.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"

namespace kestry::db {

using ColumnSets = std::vector<std::pair<std::string, SqlValue>>;

// "UPDATE <table> SET <column> = ?, ..., updated_at = CURRENT_TIMESTAMP WHERE id = ?".
DbStatus update_columns_by_id(const Connection& conn, std::string_view table,
                              const std::string& id, const ColumnSets& sets);

}  // namespace kestry::db
