#include "sync/database_copies.h"

namespace kestry::sync {

// Placeholder until the copy merge lands; the ingest calls these already.
std::uint64_t merge_replaced_db_file(const std::string&, const db::Connection&, ImageKey) {
  return 0;
}

std::uint64_t merge_db_conflict_copies(const std::string&, const db::Connection&, ImageKey) {
  return 0;
}

}  // namespace kestry::sync
