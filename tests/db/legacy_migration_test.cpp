// Moving the oldest layout into the current tables:
// nothing is lost to cascades, replaced rows or unreadable rows.
#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/legacy_boards.h"
#include "db/legacy_migration.h"
#include "db/schema_once.h"
#include "db/schema.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

class LegacyMigration : public test::SeamReset {
 protected:
  // Writes through a bare connection, so no schema pass runs on the file and the old layout stays
  // as written. The connection closes on return, before a test opens the workspace. A failed
  // assertion ends this helper, not the calling test.
  void write_old(const std::string& sql) {
    auto raw = Connection::open(ws.db_file().string());
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->execute_batch(sql)) << sql;
  }
  DbResult<Connection> open() { return open_workspace_db(ws.path()); }
  static std::string text(const Connection& conn, const std::string& sql) {
    // NULL and a failed query come back as distinct texts, so a comparison that fails shows which
    // of them happened instead of stopping the test.
    auto r = query_row(conn, sql, {}, [](Row& row) {
      auto v = row.optional_text(0);
      return v ? *v : std::string("NULL");
    });
    return r ? *r : "error: " + r.message();
  }
  static std::vector<std::string> rows(const Connection& conn, const std::string& sql) {
    return query_list_skipping(conn, sql, {}, [](Row& row) { return row.text(0); });
  }
  test::WorkspaceDir ws;
};

// The fixture is written first and open() then runs the whole migration; the checks that follow
// read the result table by table.
TEST_F(LegacyMigration, NotesNodesAndBoardsBecomePagesAndTasks) {
  write_old(test::read_text_file(test::fixture("legacy_workspace.sql")));
  auto conn = open();
  ASSERT_TRUE(conn) << conn.message();

  // A '-' stands for NULL, which keeps it apart from an empty string: "/Top" has the parent '',
  // the part before its slash. A parent need not follow from the id, as "Deep/Note" under
  // "Elsewhere" shows. "Mixed" keeps its JSON as content because one of its cards is a bare
  // string, which parse_board refuses.
  EXPECT_EQ(rows(*conn,
                 "SELECT id || '|' || title || '|' || COALESCE(parent_id, '-') || '|' || "
                 "quote(content) || '|' || COALESCE(cover_image, '-') || '|' || "
                 "COALESCE(cover_width, '-') FROM pages ORDER BY id"),
            (std::vector<std::string>{
                "/Top|Top||'top'|-|-",
                "Archive|Untitled|-|''|-|-",
                "Cards|Cards|-|''|-|-",
                "Deep/Note|Note|Elsewhere|''|-|-",
                "Empty board|Empty board|-|''|-|-",
                "Items|Items|-|''|-|-",
                "Mixed|Mixed|-|'{\"cards\": [{\"title\": \"a\"}, \"stray\"]}'|-|-",
                "Not json|Not json|-|'{not json}'|-|-",
                "Projects|Projects|-|''|-|-",
                "Projects/Plan|Plan|Projects|'plan <b>bold</b> &amp;lt;'|cover.png|full",
            }));
  // Each tag turns into one space, which gives the double spaces around "bold". The entity is
  // decoded twice: "&amp;lt;" becomes "&lt;" and then "<".
  EXPECT_EQ(text(*conn, "SELECT content FROM pages_fts WHERE id = 'Projects/Plan'"),
            "plan  bold  <");

  // Board tasks and rebuilt old tasks, all in the current table.
  EXPECT_EQ(rows(*conn,
                 "SELECT id || '|' || title || '|' || status || '|' || priority || '|' || "
                 "COALESCE(due_date, '-') || '|' || COALESCE(description, '-') || '|' || "
                 "COALESCE(page_id, '-') FROM tasks WHERE id NOT LIKE 'card\\_%' ESCAPE '\\' "
                 "AND id NOT LIKE 'item\\_%' ESCAPE '\\' ORDER BY id"),
            (std::vector<std::string>{
                "c-2|Untitled Card|Done|None|-|d|-",
                "i-2|Task|In Progress|None|-|-|-",
                "t1|Old task|None|High|2024-01-01|-|Projects/Plan",
                "t2|Orphan|Done|None|-|-|-",
                "t3|Untitled|In Progress|Low|-|-|-",
                "t4|To do|To Do|None|-|-|-",
            }));
  // Ids with these prefixes are generated and cannot be predicted, so the rows are compared by
  // title. The underscore is escaped because LIKE takes a bare one for any character. With the six
  // tasks above, these three make the nine distinct ids counted below.
  const auto made = rows(*conn,
                         "SELECT title || '|' || status || '|' || priority || '|' || "
                         "COALESCE(due_date, '-') FROM tasks WHERE id LIKE 'card\\_%' ESCAPE '\\' "
                         "OR id LIKE 'item\\_%' ESCAPE '\\' ORDER BY title");
  EXPECT_EQ(made, (std::vector<std::string>{"First|In Progress|High|2024-02-01",
                                            "Untitled Card|Done|None|-",
                                            "Write|Done|High|2024-04-01"}));
  // Generated ids are distinct even within one millisecond.
  EXPECT_EQ(*query_row_count(*conn, "SELECT COUNT(DISTINCT id) FROM tasks", {}), 9u);

  // The old tasks' subtask survives the rebuild; the one that pointed nowhere is cleared.
  EXPECT_EQ(rows(*conn, "SELECT id || ':' || task_id FROM subtasks"),
            (std::vector<std::string>{"s1:t1"}));

  // The date is the day part of start_time, whether a "T" or a space follows it: "2024-03-02
  // 09:00" gives "2024-03-02". The end of e3 equals its start.
  EXPECT_EQ(rows(*conn,
                 "SELECT id || '|' || title || '|' || date || '|' || start_time || '|' || "
                 "end_time || '|' || is_all_day || '|' || COALESCE(page_id, '-') || '|' || "
                 "calendar_id FROM events ORDER BY id"),
            (std::vector<std::string>{
                "e1|Meet|2024-03-01|2024-03-01T10:00:00|2024-03-01T11:00:00|1|Projects/Plan|default",
                "e2|Space|2024-03-02 09:00|2024-03-02 09:00|2024-03-02 10:00|0|-|default",
                "e3|Untitled|2024-03-03|2024-03-03T12:00|2024-03-03T12:00|0|-|default",
            }));
  // Of the migrated tasks and events, t1 and e1 alone have a page id, so they alone get a link.
  EXPECT_EQ(rows(*conn, "SELECT item_type || ':' || item_id || ':' || page_id FROM item_pages "
                        "ORDER BY 1"),
            (std::vector<std::string>{"event:e1:Projects/Plan", "task:t1:Projects/Plan"}));

  // Old tables are gone; the current ones carry their indexes; foreign keys are on again.
  EXPECT_EQ(rows(*conn,
                 "SELECT name FROM sqlite_master WHERE name IN ('notes', 'nodes', 'documents', "
                 "'_tasks_rebuild', '_events_rebuild') AND type = 'table'"),
            std::vector<std::string>{});
  // The name notes lives on as a view, which is why the query above counts tables and not names.
  EXPECT_EQ(text(*conn, "SELECT type FROM sqlite_master WHERE name = 'notes'"), "view");
  EXPECT_EQ(text(*conn, "SELECT name FROM sqlite_master WHERE name = 'idx_tasks_deadline'"),
            "idx_tasks_deadline");
  // This setting belongs to the connection and not to the file, so it has to be read on the one
  // that ran the pass. SQLite ignores a change to it inside a transaction, so switching it has to
  // happen outside the pass's own.
  EXPECT_EQ(*query_row(*conn, "PRAGMA foreign_keys", {}, [](Row& r) { return r.integer(0); }), 1);
  // Rows written while enforcement is off are not checked later by themselves. This lists every
  // reference without a target, and an empty result shows that the migration left none. The column
  // name is quoted because it is an SQL keyword.
  EXPECT_TRUE(rows(*conn, "SELECT \"table\" FROM pragma_foreign_key_check").empty());
}

TEST_F(LegacyMigration, ReplacingAPageKeepsTheLinksOfItsTasksAndEvents) {
  ASSERT_TRUE(open());  // a current database
  // The rows go into the current tables first; then the notes view makes way for an old-style
  // table of the same name, so the next pass finds a note for a page that already exists.
  write_old(
      "INSERT INTO pages (id, title, content, access_count) VALUES ('Linked', 'Linked', 'x', 4);"
      "INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'Linked');"
      "INSERT INTO events (id, title, start_time, end_time, page_id) "
      "  VALUES ('e', 'E', '09:00', '10:00', 'Linked');"
      "DROP VIEW notes;"
      "CREATE TABLE notes (relative_path TEXT, content TEXT, cover_image TEXT, cover_width TEXT,"
      "  updated_at INTEGER);"
      "INSERT INTO notes VALUES ('Linked.md', 'from the note', NULL, NULL, NULL);");
  // The process remembers which files have had their schema pass. Without this the second open
  // would skip the pass and the page would keep the content 'x'.
  schema_ensured_paths().forget(ws.db_file().string());
  auto conn = open();
  ASSERT_TRUE(conn) << conn.message();
  // "Linked.md" matches the page "Linked": the extension is dropped to get the id, and the note's
  // content wins over the page's.
  EXPECT_EQ(text(*conn, "SELECT content FROM pages WHERE id = 'Linked'"), "from the note");
  // Deleting the page row and inserting it again would set off the delete action of any foreign
  // key pointing at it, so the links must come through the replacement unchanged.
  EXPECT_EQ(text(*conn, "SELECT page_id FROM tasks WHERE id = 't'"), "Linked");
  EXPECT_EQ(text(*conn, "SELECT page_id FROM events WHERE id = 'e'"), "Linked");
}

TEST_F(LegacyMigration, AnUnreadableRowFailsThePassAndChangesNothing) {
  write_old(test::read_text_file(test::fixture("legacy_workspace.sql")) +
            "INSERT INTO tasks VALUES ('bad', NULL, X'00', 'todo', NULL, NULL);");
  auto failed = open();
  ASSERT_FALSE(failed);
  // The index counts from 0, so 2 is the third value of the inserted row, the blob in title.
  EXPECT_EQ(failed.message(),
            "Legacy migration of tasks failed: Invalid column type Blob at index: 2, name: title");
  {
    // A bare connection looks at the file without starting the pass again, and the block closes it
    // before the next open.
    auto raw = Connection::open(ws.db_file().string());
    // Appending '' turns the count into text, since the helper reads its column as text.
    EXPECT_EQ(text(*raw, "SELECT COUNT(*) || '' FROM notes"), "8");
    // The whole pass is one transaction: not even the new tables are left.
    EXPECT_FALSE(query_row_exists(*raw, "SELECT 1 FROM sqlite_master WHERE name = 'pages'", {}));
    // Four tasks from the fixture and the 'bad' one: no row was dropped, and no board card was
    // added.
    EXPECT_EQ(text(*raw, "SELECT COUNT(*) || '' FROM tasks"), "5");
    EXPECT_EQ(text(*raw, "SELECT COUNT(*) || '' FROM pragma_table_info('tasks') WHERE name = "
                         "'node_id'"),
              "1");
    // A pass that succeeds clears the subtask that points nowhere and leaves one, so two show that
    // this step was undone or not reached.
    EXPECT_EQ(text(*raw, "SELECT COUNT(*) || '' FROM subtasks"), "2");
    ASSERT_TRUE(raw->execute_batch("UPDATE tasks SET title = 'repaired' WHERE id = 'bad'"));
  }
  // The next open runs the pass again.
  auto conn = open();
  // Nothing is forgotten before this open, unlike in the test above: a failed pass must not mark
  // the file as done, or the repaired row would stay in the old layout.
  ASSERT_TRUE(conn) << conn.message();
  EXPECT_EQ(text(*conn, "SELECT title FROM tasks WHERE id = 'bad'"), "repaired");
  // The same ten pages as in the first test, so the failed attempt left neither duplicates nor
  // gaps.
  EXPECT_EQ(text(*conn, "SELECT COUNT(*) || '' FROM pages"), "10");
}

TEST_F(LegacyMigration, NothingToMigrateOnACurrentDatabase) {
  auto conn = open();
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->execute_batch("INSERT INTO tasks (id, title) VALUES ('t', 'T')"));
  const auto before = test::all_rows(*conn);
  // Called directly, so the record of files already passed cannot skip it and the migration itself
  // has to find nothing to do.
  ASSERT_TRUE(migrate_legacy_tables(*conn));
  EXPECT_EQ(test::all_rows(*conn), before);
}

TEST(LegacyValueMaps, StatusesAndPriorities) {
  struct Case {
    const char* card;
    const char* expected;
  };
  // "completed" comes before the column, and the text "yes" counts as well as true. Column names
  // are matched with their case, so "DONE" falls back to "To Do", as do a number and a missing
  // column.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"completed": true, "columnId": "c2"})", "Done"},
           {R"({"completed": "yes", "columnId": "c3"})", "Done"},
           {R"({"columnId": "done"})", "Done"},
           {R"({"columnId": "DONE"})", "To Do"},
           {R"({"columnId": "in_progress"})", "In Progress"},
           {R"({"columnId": 2})", "To Do"},
           {R"({})", "To Do"},
       })
    EXPECT_EQ(card_status(*parse_json(c.card)), c.expected) << c.card;
  // Here case is ignored, but the spelling is not: "PROGRESS" is known, while "in progress" with a
  // space falls back to "To Do".
  for (const Case& c : std::initializer_list<Case>{
           {R"({"status": "Completed"})", "Done"},
           {R"({"status": "PROGRESS"})", "In Progress"},
           {R"({"status": "in progress"})", "To Do"},
           {R"({"status": 1})", "To Do"},
       })
    EXPECT_EQ(item_status(*parse_json(c.card)), c.expected) << c.card;
  // Old tasks fall back to "None" and not to "To Do". The underscore matters: "In_Progress" is
  // known, "In Progress" is not.
  EXPECT_EQ(old_task_status(std::string("In Progress")), "None");
  EXPECT_EQ(old_task_status(std::string("In_Progress")), "In Progress");
  EXPECT_EQ(old_task_status(std::string("ToDo")), "To Do");
  EXPECT_EQ(old_task_status(std::nullopt), "None");
  // Priorities ignore case; an unknown word and a missing value both give "None".
  EXPECT_EQ(legacy_priority(std::string("URGENT")), "Urgent");
  EXPECT_EQ(legacy_priority(std::string("Medium")), "Medium");
  EXPECT_EQ(legacy_priority(std::string("critical")), "None");
  EXPECT_EQ(legacy_priority(std::nullopt), "None");
}

TEST(LegacyBoards, WhatCountsAsABoard) {
  // A board has to be a JSON object with an array of cards or items; whatever is refused here
  // stays a page's text.
  EXPECT_FALSE(parse_board("{not json}"));
  EXPECT_FALSE(parse_board("[1]"));
  EXPECT_FALSE(parse_board(R"({"cards": 1})"));
  EXPECT_FALSE(parse_board(R"({"title": "x"})"));
  EXPECT_FALSE(parse_board(R"({"cards": [1]})"));  // elements that are not cards: kept as text
  // White space around the JSON is accepted, and an empty array is still a board, one with no
  // cards, rather than a refusal.
  EXPECT_EQ(parse_board(" \n{\"cards\": []}\t")->size(), 0u);
  auto items = parse_board(R"({"items": [{"title": null, "text": "x", "dueDate": 3, "due": "d"}]})");
  ASSERT_TRUE(items);
  EXPECT_EQ((*items)[0].title, "Task");  // "title" is present, so "text" is not looked at
  // The same rule as for the title: "dueDate" is present, so its number gives no date and "due" is
  // not tried.
  EXPECT_EQ((*items)[0].due_date, std::nullopt);
  EXPECT_EQ((*items)[0].id_prefix, "item_");
}

}  // namespace
}  // namespace kestry::db
