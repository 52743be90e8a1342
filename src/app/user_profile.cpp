#include "app/user_profile.h"

#include <algorithm>

#include "common/time.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/workspace_db.h"

namespace kestry::app {
namespace {

constexpr const char* kSelectProfile =
    "SELECT user_id, email, full_name, first_name, role, created_at, raw_data FROM user_profile "
    "WHERE id = 1";

constexpr const char* kUpsertProfile =
    "INSERT INTO user_profile (id, user_id, email, full_name, first_name, role, raw_data, "
    "created_at, updated_at) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id, email = excluded.email, "
    "full_name = excluded.full_name, first_name = excluded.first_name, role = excluded.role, "
    "raw_data = excluded.raw_data, updated_at = excluded.updated_at, "
    "created_at = COALESCE(excluded.created_at, user_profile.created_at)";

struct ProfileRow {
  UserProfile columns;
  std::optional<std::string> raw_data;
};

void fill_absent(std::optional<std::string>& field, const std::optional<std::string>& column) {
  if (!field) field = column;
}

// The name the configuration shows: the first name, else the full name, each only when it is
// not blank and not the placeholder "User"; the text is kept as typed.
std::optional<std::string> derive_username(const UserProfile& profile) {
  for (const auto* name : {&profile.first_name, &profile.full_name}) {
    if (!*name) continue;
    const std::string trimmed = trim_unicode(**name);
    if (!trimmed.empty() && trimmed != "User") return **name;
  }
  return std::nullopt;
}

}  // namespace

const json::RecordReader<UserProfile>& UserProfile::json_reader() {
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

Status init_user_profile_schema(const db::Connection& conn) {
  if (auto created = conn.execute_batch(db::kCreateUserProfileSql); !created)
    return fail("Failed to create user_profile table: " + created.message());
  return {};
}

Result<std::optional<UserProfile>> load_user_profile(const db::Connection& conn) {
  if (auto s = init_user_profile_schema(conn); !s) return s.error();
  auto select = conn.prepare(kSelectProfile);
  if (!select) return fail("Failed to prepare user_profile query: " + select.message());
  auto row = db::query_row(*select, {}, [](db::Row& r) {
    ProfileRow p;
    p.columns.id = r.optional_text(0);
    p.columns.email = r.optional_text(1);
    p.columns.full_name = r.optional_text(2);
    p.columns.first_name = r.optional_text(3);
    p.columns.role = r.optional_text(4);
    p.columns.created_at = r.optional_text(5);
    p.raw_data = r.optional_text(6);
    return p;
  });
  if (!row) {
    if (row.error().is_no_rows()) return std::optional<UserProfile>();
    return fail("Failed to load user profile from SQLite: " + row.message());
  }
  if (!row->raw_data) return std::optional<UserProfile>(row->columns);
  auto parsed = UserProfile::json_reader().parse(*row->raw_data);
  if (!parsed) return std::optional<UserProfile>(row->columns);
  UserProfile profile = *parsed;
  const UserProfile& c = row->columns;
  fill_absent(profile.id, c.id);
  fill_absent(profile.full_name, c.full_name);
  fill_absent(profile.first_name, c.first_name);
  fill_absent(profile.email, c.email);
  fill_absent(profile.role, c.role);
  fill_absent(profile.created_at, c.created_at);
  return std::optional<UserProfile>(profile);
}

Status save_user_profile(const db::Connection& conn, const UserProfile& profile) {
  if (auto s = init_user_profile_schema(conn); !s) return s;
  const int64_t now = std::max<int64_t>(unix_seconds_now(), 0);  // 0 for a clock before 1970
  const std::string raw = dump_json(to_json(profile));
  auto saved = conn.execute(kUpsertProfile, {profile.id, profile.email, profile.full_name,
                                             profile.first_name, profile.role, raw,
                                             profile.created_at, now});
  if (!saved) return fail("Failed to save user profile into SQLite: " + saved.message());
  return {};
}

std::optional<UserProfile> load_stored_user_profile() {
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
    if (auto saved = save_user_profile(*app_db, profile); !saved) return saved.error();
  }
  if (auto workspace_db = db::open_workspace_db(std::nullopt))
    (void)save_user_profile(*workspace_db, profile);

  config::AppConfig config = *config::app_config_snapshot();
  config.username = derive_username(profile);
  (void)config::save_app_config(config);
  return Json(nullptr);
}

}  // namespace kestry::app
