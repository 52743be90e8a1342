/*
 * Forms a candidate id from prefix, clock and random bits, looks it up in the shape's table, and
 * moves the clock part on by one until the look-up finds no row.
 */
#include "db/record_id.h"

#include <algorithm>
#include <cstdio>

#include "common/random.h"
#include "common/time.h"
#include "db/query.h"

namespace kestry::db {

std::string format_record_id(const IdShape& shape, int64_t millis, uint32_t random) {
  // The longest suffix is the decimal one, 4294967295: ten digits and the terminator, which 16
  // bytes hold.
  char suffix[16];
  switch (shape.suffix) {
    case IdSuffix::hex8:
      std::snprintf(suffix, sizeof suffix, "%08x", random);
      break;
    case IdSuffix::hex:
      std::snprintf(suffix, sizeof suffix, "%x", random);
      break;
    case IdSuffix::decimal:
      std::snprintf(suffix, sizeof suffix, "%u", random);
      break;
  }
  return std::string(shape.prefix) + "_" + std::to_string(std::max<int64_t>(millis, 0)) + "_" +
         suffix;
}

std::string new_record_id(const Connection& conn, const IdShape& shape, int64_t millis,
                          const std::function<uint32_t()>& random) {
  const std::string sql = "SELECT 1 FROM " + std::string(shape.table) + " WHERE id = ?1";
  // Clamped before the loop too: from -5, the formatter's own clamp would print 0 for six rounds
  // before the number began to move.
  millis = std::max<int64_t>(millis, 0);
  for (;;) {
    std::string id = format_record_id(shape, millis, random());
    // A failed look-up counts as free: the insert then reports any real conflict.
    if (!query_row_exists(conn, sql, {id})) return id;
    ++millis;
  }
}

std::string new_record_id(const Connection& conn, const IdShape& shape) {
  return new_record_id(conn, shape, unix_millis_now(), random_u32);
}

}  // namespace kestry::db
