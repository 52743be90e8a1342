// A page and everything below it, as an SQL condition: the column equals the id (?1), or
// starts with the id and "/" (?2). Compared exactly, letter case included, with no character
// taken as a wildcard.
#pragma once

#include <string>
#include <string_view>

#include "db/sql_value.h"

namespace kestry::workspace::pages {

inline std::string subtree_condition(std::string_view column) {
  const std::string c(column);
  return "(" + c + " = ?1 OR substr(" + c + ", 1, length(?2)) = ?2)";
}

inline db::Params subtree_params(const std::string& id) { return {id, id + "/"}; }

}  // namespace kestry::workspace::pages
