// The user profile: its two copies, the row reader's precedence, and the derived user name.
#include "app/user_profile.h"

#include <gtest/gtest.h>

#include "config/config_store.h"
#include "db/db_test_support.h"
#include "db/schema_once.h"
#include "db/user_profile_rows.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"

namespace kestry::app {
namespace {

using db::Connection;

// Helpers for the two stored copies of the profile, one in the application database and one in the
// workspace database, and for the user name that a save derives into the configuration.
class UserProfileTest : public db::test::SeamReset {
 protected:
  static Connection app_db() { return std::move(db::open_app_db()).value(); }
  static std::optional<std::string> username() { return config::app_config_snapshot()->username; }
  // Builds a profile with the two name fields only, the ones the user name is derived from.
  static UserProfile named(std::optional<std::string> first, std::optional<std::string> full) {
    UserProfile p;
    p.first_name = std::move(first);
    p.full_name = std::move(full);
    return p;
  }
};

// A read on a fresh installation is not an error: it creates the database and the table and then
// answers null.
TEST_F(UserProfileTest, NoProfileAnywhereAnswersNullAndCreatesTheTable) {
  auto answer = get_user_profile_command();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->is_null());
  EXPECT_TRUE(std::filesystem::exists(db::app_db_path()));
  EXPECT_TRUE(db::query_row_exists(app_db(),
                                   "SELECT 1 FROM sqlite_master WHERE name = 'user_profile'", {}));
}

TEST_F(UserProfileTest, SaveAndGetRoundTripThroughBothCopies) {
  db::test::WorkspaceDir ws;
  db::test::set_configured_workspace(ws.path());
  auto profile = UserProfile::json_reader().parse(
      R"({"id":"u1","fullName":"Ada Lovelace","firstName":"Ada","email":"ada@example.org",)"
      R"("role":"admin","createdAt":"2024-01-01"})");
  ASSERT_TRUE(profile);
  auto saved = save_user_profile_command(*profile);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->is_null());

  EXPECT_EQ(dump_json(*get_user_profile_command()),
            R"({"id":"u1","fullName":"Ada Lovelace","firstName":"Ada","email":"ada@example.org",)"
            R"("role":"admin","createdAt":"2024-01-01"})");
  // With nullopt the configured workspace is opened, so this reads the second copy that the same
  // save wrote.
  auto workspace_db = db::open_workspace_db(std::nullopt);
  ASSERT_TRUE(workspace_db);
  EXPECT_EQ(*load_user_profile(*workspace_db), *profile);
  // The first name wins over the full name, so "Ada" is stored and not "Ada Lovelace".
  EXPECT_EQ(username(), "Ada");
  // raw_data holds all six keys, absent ones as null.
  UserProfile sparse;
  sparse.id = "u2";
  ASSERT_TRUE(save_user_profile(app_db(), sparse));
  EXPECT_EQ(*db::query_row_first_text(app_db(), "SELECT raw_data FROM user_profile", {}),
            R"({"id":"u2","fullName":null,"firstName":null,"email":null,"role":null,"createdAt":null})");
}

// The first name is used unless it is missing, blank or exactly "User"; then the full name is
// tried by the same test. Spaces count only in deciding what is blank, so " Bo " is stored with
// its spaces. A no-break space is blank as well. If neither name will do, the user name is
// cleared.
TEST_F(UserProfileTest, DerivedUserName) {
  struct Case {
    std::optional<std::string> first, full, expected;
  };
  const Case cases[] = {
      {std::nullopt, " Ada Lovelace ", " Ada Lovelace "},  // kept as typed
      {"User", "Ada", "Ada"},
      {"  ", "Ada", "Ada"},
      {" Bo ", "Ada", " Bo "},
      {"User", "User", std::nullopt},
      {"user", std::nullopt, "user"},  // only the exact placeholder is passed over
      {std::nullopt, "\u00a0\t", std::nullopt},
  };
  // Each round begins with the user name "previous", so an expected nullopt proves that the save
  // cleared it and did not just leave it unset.
  for (const Case& c : cases) {
    (void)config::update_app_config(
        [](config::AppConfig& config) { config.username = "previous"; });
    ASSERT_TRUE(save_user_profile_command(named(c.first, c.full)));
    EXPECT_EQ(username(), c.expected) << c.first.value_or("-") << "/" << c.full.value_or("-");
  }
}

TEST_F(UserProfileTest, SaveWithoutCreatedAtKeepsTheStoredOneAndStampsTheTime) {
  auto conn = app_db();
  UserProfile first;
  first.created_at = "2020-02-02";
  ASSERT_TRUE(save_user_profile(conn, first));
  // Setting the time to 0 makes the next save's stamp recognisable: a large value can then only
  // come from that save.
  ASSERT_TRUE(conn.execute_batch("UPDATE user_profile SET updated_at = 0"));
  // This profile has no creation date, and the save must not overwrite the stored one with null.
  ASSERT_TRUE(save_user_profile(conn, named("Ada", std::nullopt)));
  EXPECT_EQ(*db::query_row_first_text(conn, "SELECT created_at FROM user_profile", {}),
            "2020-02-02");
  EXPECT_GT(*db::query_row(conn, "SELECT updated_at FROM user_profile", {},
                           [](db::Row& r) { return r.integer(0); }),
            1700000000);
  EXPECT_EQ((*load_user_profile(conn))->created_at, "2020-02-02");
}

TEST_F(UserProfileTest, StoredJsonComesBeforeTheColumns) {
  auto conn = app_db();
  ASSERT_TRUE(db::init_user_profile_schema(conn));
  struct Case {
    const char* raw_data;
    UserProfile expected;
  };
  UserProfile from_json;
  from_json.id = "u1";
  from_json.email = "col@example.org";
  from_json.role = "json role";
  UserProfile columns_only;
  columns_only.id = "col-id";
  columns_only.email = "col@example.org";
  const Case cases[] = {
      {R"({"id":"u1","role":"json role","email":null})", from_json},
      {"not json", columns_only},
      {R"({"id":"u1","id":"u2"})", columns_only},  // a key given twice is refused
      {R"({"id":5})", columns_only},
  };
  for (const Case& c : cases) {
    // The row always has id 1, so each case replaces the one before it.
    ASSERT_TRUE(conn.execute(
        "INSERT OR REPLACE INTO user_profile (id, user_id, email, raw_data, updated_at) "
        "VALUES (1, 'col-id', 'col@example.org', ?1, 0)",
        {c.raw_data}));
    auto loaded = load_user_profile(conn);
    // There are two layers to check: the read succeeded, and it found a profile.
    ASSERT_TRUE(loaded && loaded->has_value()) << c.raw_data;
    EXPECT_EQ(**loaded, c.expected) << c.raw_data;
  }
}

TEST_F(UserProfileTest, TheWorkspaceCopyAnswersWhenTheApplicationHasNone) {
  db::test::WorkspaceDir ws;
  db::test::set_configured_workspace(ws.path());
  auto workspace_db = db::open_workspace_db(std::nullopt);
  ASSERT_TRUE(workspace_db);
  UserProfile profile;
  profile.id = "ws-user";
  ASSERT_TRUE(save_user_profile(*workspace_db, profile));
  EXPECT_EQ(load_stored_user_profile(), profile);

  // An application copy that cannot be read counts as none.
  auto conn = app_db();
  ASSERT_TRUE(db::init_user_profile_schema(conn));
  // SQLite stores a blob as a blob whatever type the column declares, so this row exists but its
  // email cannot be read as text.
  ASSERT_TRUE(conn.execute_batch(
      "INSERT INTO user_profile (id, email, updated_at) VALUES (1, X'2A', 0)"));
  auto broken = load_user_profile(conn);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.message(),
            "Failed to load user profile from SQLite: Invalid column type Blob at index: 1, "
            "name: email");
  // The direct read reports the error, while this lookup passes over it and falls back to the
  // workspace copy.
  EXPECT_EQ(load_stored_user_profile(), profile);
}

// The application copy is the one that decides. When it fails, the user name keeps its old value
// and nothing reaches the workspace, so no half-saved profile is left behind.
TEST_F(UserProfileTest, AFailedApplicationSaveIsTheOnlyError) {
  db::test::WorkspaceDir ws;
  db::test::set_configured_workspace(ws.path());
  (void)config::update_app_config([](config::AppConfig& config) { config.username = "previous"; });
  auto conn = app_db();
  // The table must exist before a trigger can be attached to it.
  ASSERT_TRUE(db::init_user_profile_schema(conn));
  ASSERT_TRUE(conn.execute_batch(
      "CREATE TRIGGER refuse BEFORE INSERT ON user_profile BEGIN SELECT RAISE(ABORT, 'read "
      "only'); END;"));
  auto saved = save_user_profile_command(named("Ada", std::nullopt));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.message(), "Failed to save user profile into SQLite: read only");
  EXPECT_EQ(username(), "previous");
  auto workspace_db = db::open_workspace_db(std::nullopt);
  // The read itself succeeds and finds no profile, which shows that the workspace copy was never
  // written.
  EXPECT_EQ(*load_user_profile(*workspace_db), std::nullopt);
}

// The workspace copy is an extra: when its database cannot be opened, the save still succeeds, the
// user name is updated and the profile is read back from the application copy.
TEST_F(UserProfileTest, AFailedWorkspaceCopyIsSilent) {
  db::test::WorkspaceDir ws;
  db::test::set_configured_workspace(ws.path());
  db::install_vault_setup(std::make_shared<db::test::FakeVaultSetUp>());  // locked workspace
  ASSERT_TRUE(save_user_profile_command(named("Ada", std::nullopt)));
  EXPECT_EQ(username(), "Ada");
  EXPECT_EQ(load_stored_user_profile()->first_name, "Ada");
}

}  // namespace
}  // namespace kestry::app
