// Row 1 of `user_profile`, as stored in the application-level and the workspace databases.
//
// The row keeps the profile's fields in columns and, in `raw_data`, the JSON copy its writer
// made of the whole record; turning that copy back into a profile is the profile's own business
// (app/user_profile.h). Each call creates the table first when it is missing.
//
// Thread-safety: run on the caller's connection.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "db/connection.h"

namespace kestry::db {

struct UserProfileRow {
  std::optional<std::string> user_id;
  std::optional<std::string> email;
  std::optional<std::string> full_name;
  std::optional<std::string> first_name;
  std::optional<std::string> role;
  std::optional<std::string> created_at;
  std::optional<std::string> raw_data;

  bool operator==(const UserProfileRow&) const = default;
};

// CREATE TABLE IF NOT EXISTS user_profile; "Failed to create user_profile table: <cause>".
Status init_user_profile_schema(const Connection& conn);

// The stored row, nothing when there is none, or an error text.
Result<std::optional<UserProfileRow>> load_user_profile_row(const Connection& conn);

// Writes row 1 with the current time as `updated_at`; a row without `created_at` keeps the
// stored creation date.
Status save_user_profile_row(const Connection& conn, const UserProfileRow& row);

}  // namespace kestry::db
