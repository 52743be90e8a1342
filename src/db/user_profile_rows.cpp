/*
 * Stores one user profile in a table row pinned to id 1, so a save either inserts that row or
 * overwrites it. Both load and save run the schema step first, which lets them work on a database
 * that has never held a profile. Database errors become texts that name the failed step, while a
 * missing row is an ordinary empty result.
 */
#include "db/user_profile_rows.h"

#include <algorithm>
#include <cstdint>

#include "common/time.h"
#include "db/query.h"
#include "db/schema.h"

namespace kestry::db {
namespace {

// load_user_profile_row reads these columns by position, 0 to 6, so the list and its indexes
// change together.
constexpr const char* kSelectProfile =
    "SELECT user_id, email, full_name, first_name, role, created_at, raw_data FROM user_profile "
    "WHERE id = 1";

// A profile saved with created_at 'A' and later without one keeps 'A', since COALESCE falls back
// to the stored value; the other columns are overwritten, even by NULL.
constexpr const char* kUpsertProfile =
    "INSERT INTO user_profile (id, user_id, email, full_name, first_name, role, raw_data, "
    "created_at, updated_at) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id, email = excluded.email, "
    "full_name = excluded.full_name, first_name = excluded.first_name, role = excluded.role, "
    "raw_data = excluded.raw_data, updated_at = excluded.updated_at, "
    "created_at = COALESCE(excluded.created_at, user_profile.created_at)";

}  // namespace

Status init_user_profile_schema(const Connection& conn) {
  if (auto created = conn.execute_batch(kCreateUserProfileSql); !created)
    return fail("Failed to create user_profile table: " + created.message());
  return {};
}

Result<std::optional<UserProfileRow>> load_user_profile_row(const Connection& conn) {
  if (auto s = init_user_profile_schema(conn); !s) return s.error();
  auto select = conn.prepare(kSelectProfile);
  if (!select) return fail("Failed to prepare user_profile query: " + select.message());
  auto row = query_row(*select, {}, [](Row& r) {
    UserProfileRow p;
    p.user_id = r.optional_text(0);
    p.email = r.optional_text(1);
    p.full_name = r.optional_text(2);
    p.first_name = r.optional_text(3);
    p.role = r.optional_text(4);
    p.created_at = r.optional_text(5);
    p.raw_data = r.optional_text(6);
    return p;
  });
  if (!row) {
    if (row.error().is_no_rows()) return std::optional<UserProfileRow>();
    return fail("Failed to load user profile from SQLite: " + row.message());
  }
  return std::optional<UserProfileRow>(std::move(*row));
}

Status save_user_profile_row(const Connection& conn, const UserProfileRow& row) {
  if (auto s = init_user_profile_schema(conn); !s) return s;
  const int64_t now = std::max<int64_t>(unix_seconds_now(), 0);  // 0 for a clock before 1970
  // Values bind by position to ?1 to ?8: raw_data comes before created_at here, the reverse of the
  // struct and the SELECT.
  auto saved = conn.execute(kUpsertProfile, {row.user_id, row.email, row.full_name, row.first_name,
                                             row.role, row.raw_data, row.created_at, now});
  if (!saved) return fail("Failed to save user profile into SQLite: " + saved.message());
  return {};
}

}  // namespace kestry::db
