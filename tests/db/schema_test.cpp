// The schema pass: a new file's objects, idempotence, in-place upgrades, the profile copy.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/sha256.h"
#include "db/db_test_support.h"
#include "db/schema.h"
#include "db/user_profile_rows.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

using test::all_rows;
using test::schema_objects;

// Opens workspace databases in a temporary directory and checks what the schema pass leaves in
// them. Opening a workspace already runs the pass once, so tests that need an older file or an
// application profile must prepare it before open_new. Later passes are run on the same connection
// and judged by the rows they change. Objects and rows are also compared as text, against a
// fixture or an earlier snapshot.
class SchemaPass : public test::SeamReset {
 protected:
  Connection open_new() {
    auto conn = open_workspace_db(ws.path());
    EXPECT_TRUE(conn) << conn.message();
    return std::move(conn).value();
  }
  // Runs the pass again and answers how many rows it changed.
  static int64_t changes_of_a_pass(const Connection& conn) {
    // The counter covers the rows inserted, updated or deleted since the connection opened, so
    // only the difference belongs to this pass. An update that writes the same value counts too.
    const int64_t before = sqlite3_total_changes64(conn.handle());
    EXPECT_TRUE(ensure_workspace_schema(conn));
    return sqlite3_total_changes64(conn.handle()) - before;
  }
  test::WorkspaceDir ws;
};

// One string with a line break after each entry can be compared with a fixture file directly, and
// a mismatch shows as lines.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(SchemaPass, NewFileGetsExactlyTheListedObjectsAndTheDefaultCalendar) {
  auto conn = open_new();
  EXPECT_EQ(joined(schema_objects(conn)),
            test::read_text_file(test::fixture("new_workspace_schema.txt")));
  std::vector<std::string> rows;
  for (const std::string& row : all_rows(conn)) {
    if (row.rfind("pages_fts", 0) != 0) rows.push_back(row);  // the index's own bookkeeping
  }
  ASSERT_EQ(rows.size(), 1u) << joined(rows);
  // Only the start of the row is compared: it ends at the opening quote of the next value, which
  // is left unchecked.
  EXPECT_EQ(rows[0].rfind("calendars|'default'|'Personal'|'#7a2048'|1|'", 0), 0u) << rows[0];
}

TEST_F(SchemaPass, ASecondPassChangesNothing) {
  auto conn = open_new();
  ASSERT_TRUE(conn.execute_batch(
      "INSERT INTO pages (id, title, content) VALUES ('A', 'A', 'alpha'), ('A/B', 'B', '');"
      "INSERT INTO tasks (id, title, due_date, page_id) VALUES ('t', 'T', '2024-01-01', 'A');"
      "INSERT INTO events (id, title, date, start_time, end_time, page_id) "
      "  VALUES ('e', 'E', '2024-01-02', '09:00', '10:00', 'A/B');"
      "INSERT INTO tags (id, name) VALUES ('g', 'work');"
      "DELETE FROM calendars;"));
  // The first pass on this content restores the calendar and fills the derived columns.
  EXPECT_GT(changes_of_a_pass(conn), 0);
  // Taken after the pass that filled in the missing data, so the next pass has nothing left to do.
  const auto objects = schema_objects(conn);
  const auto rows = all_rows(conn);
  EXPECT_EQ(changes_of_a_pass(conn), 0);
  EXPECT_EQ(schema_objects(conn), objects);
  EXPECT_EQ(all_rows(conn), rows);
}

TEST_F(SchemaPass, UpgradesAnOlderSchemaInPlace) {
  {
    // A plain connection does not run the pass, so the file stays in its old layout. The block
    // closes it before the workspace is opened.
    auto raw = Connection::open(ws.db_file().string());
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->execute_batch(test::read_text_file(test::fixture("old_workspace.sql"))));
  }
  auto conn = open_new();
  // Turns NULL and query errors into strings, so a missing column or table shows up in the
  // comparison with its message.
  auto text = [&](const std::string& sql) {
    auto r = query_row(conn, sql, {}, [](Row& row) {
      auto v = row.optional_text(0);
      return v ? *v : std::string("NULL");
    });
    return r ? *r : "error: " + r.message();
  };
  auto count = [&](const std::string& sql) { return *query_row_count(conn, sql, {}); };

  // New page columns with their defaults.
  EXPECT_EQ(text("SELECT access_count || '/' || edit_count || '/' || is_favorite || '/' || "
                 "COALESCE(last_accessed_at, 'none') FROM pages WHERE id = 'Plan'"),
            "0/0/0/none");
  // is_group dropped, description added.
  EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('tags') WHERE name = 'is_group'"), 0u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('tags') WHERE name = 'description'"),
            1u);
  // Back-fills.
  EXPECT_EQ(text("SELECT deadline FROM tasks WHERE id = 'k1'"), "2024-05-01");
  EXPECT_EQ(text("SELECT end_date FROM events WHERE id = 'e1'"), "2024-05-02");
  EXPECT_EQ(text("SELECT calendar_id FROM events WHERE id = 'e1'"), "default");
  // The cast is needed because the text reader refuses an integer column.
  EXPECT_EQ(text("SELECT CAST(notification_lead_time AS TEXT) FROM events WHERE id = 'e1'"), "0");
  // Page links from the single page id; blanks give none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM item_pages"), 1u);
  EXPECT_EQ(text("SELECT item_id || ':' || page_id FROM item_pages"), "k1:Plan");
  // Shadows keyed by path alone are rebuilt and seeded again.
  EXPECT_NE(text("SELECT sql FROM sqlite_master WHERE name = '_note_shadows'")
                .find("PRIMARY KEY (relative_path, base_hash)"),
            std::string::npos);
  // The seeded shadow is keyed by the hash of the page's content and carries a fixed initial
  // stamp.
  EXPECT_EQ(text("SELECT base_hash || ' ' || updated_hlc FROM _note_shadows"),
            sha256_hex("the plan") + " 000000000000-0000-init");
  // One pass must complete the upgrade; a step left for later would show as changed rows here.
  EXPECT_EQ(changes_of_a_pass(conn), 0);
}

TEST_F(SchemaPass, CurrentShadowTableKeepsItsRows) {
  auto conn = open_new();
  // No page is called 'gone', so a table that was rebuilt and seeded from the pages would lose
  // this row.
  ASSERT_TRUE(conn.execute_batch(
      "INSERT INTO _note_shadows VALUES ('gone', 'h', 'kept', '000000000001-0000-dev_x')"));
  ASSERT_TRUE(ensure_workspace_schema(conn));
  EXPECT_EQ(*query_row_count(conn, "SELECT COUNT(*) FROM _note_shadows WHERE relative_path = 'gone'",
                             {}),
            1u);
}

TEST_F(SchemaPass, ShadowsFollowContentChanges) {
  auto conn = open_new();
  ASSERT_TRUE(conn.execute_batch("INSERT INTO pages (id, title, content) VALUES ('P', 'P', 'one')"));
  ASSERT_TRUE(ensure_workspace_schema(conn));
  // Same content gives the same path and hash, so the repeated pass adds no second row.
  ASSERT_TRUE(ensure_workspace_schema(conn));
  EXPECT_EQ(*query_row_count(conn, "SELECT COUNT(*) FROM _note_shadows", {}), 1u);
  ASSERT_TRUE(conn.execute_batch("UPDATE pages SET content = 'two'"));
  ASSERT_TRUE(ensure_workspace_schema(conn));
  // The new text has another hash and so another key: its shadow is added and the one for 'one'
  // stays.
  EXPECT_EQ(*query_row_count(conn, "SELECT COUNT(*) FROM _note_shadows", {}), 2u);
}

TEST_F(SchemaPass, CopiesTheApplicationProfileIntoANewWorkspaceOnly) {
  UserProfileRow profile;
  profile.user_id = "u1";
  profile.email = "ada@example.org";
  profile.raw_data = R"({"id":"u1","email":"ada@example.org"})";
  {
    // The profile has to be saved before the workspace is opened, because the copy is made during
    // that open.
    auto app_db = open_app_db();
    ASSERT_TRUE(app_db);
    ASSERT_TRUE(save_user_profile_row(*app_db, profile));
  }
  auto conn = open_new();
  auto copied = load_user_profile_row(conn);
  ASSERT_TRUE(copied && copied->has_value());
  EXPECT_EQ(**copied, profile);

  // A workspace with a profile of its own keeps it.
  UserProfileRow own;
  own.user_id = "u2";
  // Takes the place of the copied u1. The application database still holds u1, so the next pass
  // would bring it back if it copied without looking.
  ASSERT_TRUE(save_user_profile_row(conn, own));
  ASSERT_TRUE(ensure_workspace_schema(conn));
  EXPECT_EQ((*load_user_profile_row(conn))->user_id, "u2");
}

}  // namespace
}  // namespace kestry::db
