// The user profile: a small record about the person using the program, kept as row 1 of
// `user_profile` in two databases: the application-level `kestry.db` (the primary copy,
// which survives a change of workspace) and the active workspace's database.
//
// Reading prefers the application-level copy and never reports an error; saving writes both
// and derives the configuration's user name. Nothing is cached in memory.
//
// Thread-safety: each call opens and closes its own connections.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"
#include "db/connection.h"

namespace kestry::app {

// JSON keys, in this order: id, fullName, firstName, email, role, createdAt. Absent values are
// written as null.
struct UserProfile {
  std::optional<std::string> id;
  std::optional<std::string> full_name;
  std::optional<std::string> first_name;
  std::optional<std::string> email;
  std::optional<std::string> role;
  std::optional<std::string> created_at;

  static const json::RecordReader<UserProfile>& json_reader();
  bool operator==(const UserProfile&) const = default;
};

Json to_json(const UserProfile& profile);

// The stored profile (db/user_profile_rows.h), nothing when there is no row, or an error text.
// The columns fill only what the stored JSON copy (`raw_data`) leaves absent.
Result<std::optional<UserProfile>> load_user_profile(const db::Connection& conn);

// Writes row 1 with the profile's JSON copy; a save without `createdAt` keeps the stored
// creation date.
Status save_user_profile(const db::Connection& conn, const UserProfile& profile);

// The application-level profile, else the active workspace's; nothing on any failure.
std::optional<UserProfile> load_stored_user_profile();

// `get_user_profile`: the profile as JSON, or null. Never fails.
Result<Json> get_user_profile_command();

// `save_user_profile_command`: saves into the application-level database (its failure is
// the only error answered), then into the workspace's, then sets the configuration's
// `username` from the profile. Answers null.
Result<Json> save_user_profile_command(const UserProfile& profile);

}  // namespace kestry::app
