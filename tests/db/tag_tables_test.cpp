// The tag tables of an older file brought to the present layout by the first-open pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/page_tags.h"
#include "db/tag_rows.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

using test::all_rows;

// The layout older versions created, with tags of every kind of column and links of every item
// type; the task's links were made in an order that is not the order of their ids.
constexpr const char* kOlderTagTables =
    "CREATE TABLE tags (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    name TEXT NOT NULL UNIQUE COLLATE NOCASE,\n"
    "    color TEXT,\n"
    "    parent_id TEXT REFERENCES tags(id) ON DELETE SET NULL,\n"
    "    description TEXT,\n"
    "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
    "    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
    ");\n"
    "CREATE INDEX idx_tags_parent_id ON tags(parent_id);\n"
    "CREATE TABLE item_tags (\n"
    "    tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,\n"
    "    item_id TEXT NOT NULL,\n"
    "    item_type TEXT NOT NULL CHECK(item_type IN ('page', 'task', 'event')),\n"
    "    PRIMARY KEY (tag_id, item_id, item_type)\n"
    ");\n"
    "CREATE INDEX idx_item_tags_lookup ON item_tags(item_id, item_type);\n"
    "INSERT INTO tags VALUES ('tag_work', 'Work', '#ff0000', NULL, 'the job', "
    "'2024-01-01 10:00:00', '2024-01-02 11:00:00');\n"
    "INSERT INTO tags VALUES ('tag_work_q1', 'work/q1', NULL, 'tag_work', NULL, "
    "'2024-01-03 10:00:00', NULL);\n"
    "INSERT INTO tags (id, name) VALUES ('tag_z', 'z'), ('tag_a', 'a');\n"
    "INSERT INTO item_tags VALUES ('tag_work', 'Plan', 'page'), ('tag_work_q1', 'Plan', 'page'),"
    " ('tag_z', 't1', 'task'), ('tag_a', 't1', 'task'), ('tag_work', 'e1', 'event');\n";

class TagTables : public test::SeamReset {
 protected:
  void write_older_file(const std::string& extra = "") {
    auto raw = Connection::open(ws.db_file().string());
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->execute_batch(std::string(kOlderTagTables) + extra));
  }
  Connection open_upgraded() {
    auto conn = open_workspace_db(ws.path());
    EXPECT_TRUE(conn) << conn.message();
    return std::move(conn).value();
  }
  static std::string sql_of(const Connection& conn, const char* name) {
    return query_row_first_text(conn, "SELECT sql FROM sqlite_master WHERE name = ?1", {name})
        .value_or("");
  }
  // The rows of the two tables, as quoted values.
  static std::vector<std::string> tag_rows(const Connection& conn) {
    std::vector<std::string> rows;
    for (const std::string& row : all_rows(conn)) {
      if (row.starts_with("tags|") || row.starts_with("item_tags|")) rows.push_back(row);
    }
    return rows;
  }
  test::WorkspaceDir ws;
};

TEST_F(TagTables, AnOlderFileKeepsEveryTagAndLinkInThePresentLayout) {
  write_older_file();
  std::vector<std::string> before;
  {
    auto raw = Connection::open(ws.db_file().string());
    ASSERT_TRUE(raw);
    before = tag_rows(*raw);
  }
  ASSERT_EQ(before.size(), 9u);
  auto conn = open_upgraded();
  EXPECT_NE(sql_of(conn, "tags").find("WITHOUT ROWID"), std::string::npos);
  EXPECT_NE(sql_of(conn, "idx_tags_parent_id").find("WHERE parent_id IS NOT NULL"),
            std::string::npos);
  EXPECT_NE(sql_of(conn, "idx_item_tags_lookup").find("tag_id"), std::string::npos);
  EXPECT_EQ(tag_rows(conn), before) << "no row lost or changed, no link cascaded away";
  EXPECT_TRUE(query_text_list(conn, "SELECT 1 FROM pragma_foreign_key_check", {}).empty());
  // The task's tag ids in the order they were linked, as the task list reads them.
  EXPECT_EQ(list_task_tag_links(conn),
            (std::vector<std::pair<std::string, std::string>>{{"t1", "tag_z"}, {"t1", "tag_a"}}));

  // What the tag commands rely on: deleting a tag takes its links and its children's parent.
  ASSERT_TRUE(delete_tag_rows(conn, "tag_work"));
  EXPECT_EQ(query_text_list(
                conn, "SELECT COALESCE(parent_id, '-') FROM tags WHERE id = 'tag_work_q1'", {}),
            std::vector<std::string>{"-"});
  EXPECT_EQ(query_text_list(conn, "SELECT item_id FROM item_tags ORDER BY item_id", {}),
            (std::vector<std::string>{"Plan", "t1", "t1"}));
  // The links of a deleted tag go with it.
  ASSERT_TRUE(conn.execute("DELETE FROM tags WHERE id = 'tag_a'"));
  EXPECT_EQ(list_task_tag_links(conn),
            (std::vector<std::pair<std::string, std::string>>{{"t1", "tag_z"}}));
  sync_page_tags(conn, "Plan", "#work/q1 #new");
  EXPECT_EQ(query_text_list(
                conn, "SELECT tag_id FROM item_tags WHERE item_id = 'Plan' ORDER BY tag_id", {}),
            (std::vector<std::string>{"tag_new", "tag_work_q1"}));
}

TEST_F(TagTables, ASecondOpenFindsNothingToUpgrade) {
  write_older_file();
  std::vector<std::string> objects, rows;
  {
    auto first = open_upgraded();
    objects = test::schema_objects(first);
    rows = all_rows(first);
  }
  schema_ensured_paths().forget(ws.db_file().string());
  auto conn = open_upgraded();
  EXPECT_EQ(test::schema_objects(conn), objects);
  EXPECT_EQ(all_rows(conn), rows);
}

// A file current in all but its tag tables: the pass's look-ahead, which writes nothing, must
// still find the upgrade to do.
TEST_F(TagTables, AFileCurrentInAllButItsTagTablesIsUpgradedToo) {
  { auto made = open_upgraded(); }
  {
    auto raw = Connection::open(ws.db_file().string());
    ASSERT_TRUE(raw);
    ASSERT_TRUE(
        raw->execute_batch("PRAGMA foreign_keys = OFF; DROP TABLE item_tags; DROP TABLE tags;" +
                           std::string(kOlderTagTables)));
  }
  schema_ensured_paths().forget(ws.db_file().string());
  auto conn = open_upgraded();
  EXPECT_NE(sql_of(conn, "tags").find("WITHOUT ROWID"), std::string::npos);
  EXPECT_NE(sql_of(conn, "idx_item_tags_lookup").find("tag_id"), std::string::npos);
  EXPECT_EQ(query_text_list(conn, "SELECT item_id FROM item_tags ORDER BY item_id", {}),
            (std::vector<std::string>{"Plan", "Plan", "e1", "t1", "t1"}));
}

// The keyed table cannot hold a tag without an id: the older table stays, and works.
TEST_F(TagTables, ATagWithoutAnIdKeepsTheOlderTable) {
  write_older_file("INSERT INTO tags (id, name) VALUES (NULL, 'orphan');");
  auto conn = open_upgraded();
  EXPECT_EQ(sql_of(conn, "tags").find("WITHOUT ROWID"), std::string::npos);
  EXPECT_EQ(query_text_list(conn, "SELECT name FROM tags WHERE id IS NULL", {}),
            std::vector<std::string>{"orphan"});
  EXPECT_NE(sql_of(conn, "idx_item_tags_lookup").find("tag_id"), std::string::npos);
  sync_page_tags(conn, "Plan", "#work #fresh");
  EXPECT_EQ(query_text_list(
                conn, "SELECT tag_id FROM item_tags WHERE item_id = 'Plan' ORDER BY tag_id", {}),
            (std::vector<std::string>{"tag_fresh", "tag_work"}));
}

}  // namespace
}  // namespace kestry::db
