/*
 * Lower-cases both sides to compare, so "hIGH" gives "High"; a name that matches none gives
 * nullopt.
 */
#include "db/task_priority.h"

#include "common/unicode.h"

namespace kestry::db {

std::optional<std::string> task_priority_named(std::string_view name) {
  const std::string key = to_lower_full(name);
  for (const char* known : {"None", "Low", "Medium", "High", "Urgent"}) {
    if (key == to_lower_full(known)) return known;
  }
  return std::nullopt;
}

}  // namespace kestry::db
