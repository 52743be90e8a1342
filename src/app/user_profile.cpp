/*
 * Moves the user profile between its JSON form, a database row and the configuration. A save
 * writes each field twice, as a column and inside the row's JSON copy; a load lets the JSON copy
 * win and uses the columns for the gaps. The two commands at the end build on this pair: reading
 * tries one database after the other, while saving goes through both and then updates the
 * configured user name.
 */
#include "app/user_profile.h"

#include "common/unicode.h"
#include "config/config_store.h"
#include "db/user_profile_rows.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"

namespace kestry::app {
namespace {

// Only an absent field is filled: an empty string counts as present and keeps the column out.
void fill_absent(std::optional<std::string>& field, const std::optional<std::string>& column) {
  if (!field) field = column;
}

// The name the configuration shows: the first name, else the full name, each only when it is
// not blank and not the placeholder "User"; the text is kept as typed.
std::optional<std::string> derive_username(const UserProfile& profile) {
  // With first name " User " and full name " Sam Hill ", the first trims to the placeholder and is
  // passed over, and " Sam Hill " is returned with its spaces. The comparison is case-sensitive,
  // so "user" would be accepted.
  for (const auto* name : {&profile.first_name, &profile.full_name}) {
    if (!*name) continue;
    const std::string trimmed = trim_unicode(**name);
    if (!trimmed.empty() && trimmed != "User") return **name;
  }
  return std::nullopt;
}

}  // namespace

const json::RecordReader<UserProfile>& UserProfile::json_reader() {
  // Built once, on first use, and kept until the process ends, so the returned reference stays
  // valid for callers.
  static const json::RecordReader<UserProfile> reader = [] {
    json::RecordReader<UserProfile> r("UserProfile");
    r.optional("id", &UserProfile::id)
        .optional("fullName", &UserProfile::full_name)
        .optional("firstName", &UserProfile::first_name)
        .optional("email", &UserProfile::email)
        .optional("role", &UserProfile::role)
        .optional("createdAt", &UserProfile::created_at);
    return r;
  }();
  return reader;
}

Json to_json(const UserProfile& profile) {
  auto value = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json out = Json::object();
  out["id"] = value(profile.id);
  out["fullName"] = value(profile.full_name);
  out["firstName"] = value(profile.first_name);
  out["email"] = value(profile.email);
  out["role"] = value(profile.role);
  out["createdAt"] = value(profile.created_at);
  return out;
}

Result<std::optional<UserProfile>> load_user_profile(const db::Connection& conn) {
  auto row = db::load_user_profile_row(conn);
  if (!row) return row.error();
  if (!*row) return std::optional<UserProfile>();
  UserProfile columns;
  columns.id = (*row)->user_id;
  columns.email = (*row)->email;
  columns.full_name = (*row)->full_name;
  columns.first_name = (*row)->first_name;
  columns.role = (*row)->role;
  columns.created_at = (*row)->created_at;
  // A row without a JSON copy, or with one that does not parse, still yields a profile from its
  // columns; neither case is an error.
  if (!(*row)->raw_data) return std::optional<UserProfile>(columns);
  auto parsed = UserProfile::json_reader().parse(*(*row)->raw_data);
  if (!parsed) return std::optional<UserProfile>(columns);
  UserProfile profile = *parsed;
  // If the JSON copy says role "editor" and the column says "admin", the result is "editor"; the
  // column counts only when the copy has no role.
  fill_absent(profile.id, columns.id);
  fill_absent(profile.full_name, columns.full_name);
  fill_absent(profile.first_name, columns.first_name);
  fill_absent(profile.email, columns.email);
  fill_absent(profile.role, columns.role);
  fill_absent(profile.created_at, columns.created_at);
  return std::optional<UserProfile>(profile);
}

Status save_user_profile(const db::Connection& conn, const UserProfile& profile) {
  db::UserProfileRow row;
  row.user_id = profile.id;
  row.email = profile.email;
  row.full_name = profile.full_name;
  row.first_name = profile.first_name;
  row.role = profile.role;
  row.created_at = profile.created_at;
  row.raw_data = dump_json(to_json(profile));
  return db::save_user_profile_row(conn, row);
}

std::optional<UserProfile> load_stored_user_profile() {
  // A failed open, a failed read and a missing row all lead on to the workspace database.
  if (auto app_db = db::open_app_db()) {
    auto profile = load_user_profile(*app_db);
    if (profile && *profile) return **profile;
  }
  auto workspace_db = db::open_workspace_db(std::nullopt);
  if (!workspace_db) return std::nullopt;
  auto profile = load_user_profile(*workspace_db);
  if (profile && *profile) return **profile;
  return std::nullopt;
}

Result<Json> get_user_profile_command() {
  auto profile = load_stored_user_profile();
  return profile ? to_json(*profile) : Json(nullptr);
}

Result<Json> save_user_profile_command(const UserProfile& profile) {
  if (auto app_db = db::open_app_db()) {
    // A failed write ends the command before the workspace copy and the configuration are touched.
    if (auto saved = save_user_profile(*app_db, profile); !saved) return saved.error();
  }
  {
    // Held across the open, the write and the dirty mark, and released at the end of this block,
    // before the configuration is saved.
    db::WorkspaceWriteLock writer;
    if (auto workspace_db = db::open_workspace_db(std::nullopt)) {
      // The vault is marked dirty only after a successful write; a failure here is passed over.
      if (save_user_profile(*workspace_db, profile)) db::mark_vault_dirty();
    }
  }

  // A copy is edited, so the shared snapshot itself does not change under its other readers.
  config::AppConfig config = *config::app_config_snapshot();
  // A profile without a usable name clears the configured user name instead of keeping the old
  // one.
  config.username = derive_username(profile);
  (void)config::save_app_config(config);
  return Json(nullptr);
}

}  // namespace kestry::app
