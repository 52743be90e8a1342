// Removing ".md" from page ids without losing pages, links or sync state.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/db_test_support.h"
#include "db/md_page_ids.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

// Rows with ".md" ids are written as raw SQL on the fixture's open connection,
// normalize_md_page_ids runs on that same connection, and the tables are read back as lists of
// strings. The cases cover the page rows themselves, the tables that refer to them, a second run
// over a finished database, and a run that fails part-way. Seeding has to come before the call,
// since the call works on what the tables hold at that moment.
class MdPageIds : public test::OpenedWorkspace {
 protected:
  // Reads column 0 alone, so queries over several columns join them with || first. In SQLite a
  // NULL operand makes the whole join NULL, which is why page_id goes through COALESCE below.
  std::vector<std::string> rows(const std::string& sql) {
    return query_list_skipping(*conn, sql, {}, [](Row& row) { return row.text(0); });
  }
  // ASSERT_TRUE returns from this helper, not from the test that called it: after a failed batch
  // the test is marked failed but runs on.
  void exec(const std::string& sql) { ASSERT_TRUE(conn->execute_batch(sql)) << sql; }
};

TEST_F(MdPageIds, PagesLoseTheEndingOrGiveWayToTheirTwin) {
  exec("INSERT INTO pages (id, title, content) VALUES"
       " ('a', 'a', 'kept'), ('a.md', 'a.md', 'dropped'), ('b.md', 'b', 'bee'),"
       " ('c.md.md', 'c', 'sea'), ('d.md', 'd', ''), ('d.md.md', 'd', 'second'),"
       " ('README.MD', 'README.MD', 'upper'), ('x.Md', 'x.Md', '');"
       "INSERT INTO pages_fts (id, title, content) VALUES ('b.md', 'b', 'bee'), ('a.md', 'a', 'x');");
  normalize_md_page_ids(*conn);
  // "a.md" gives way to the existing "a", so 'dropped' is lost. "c.md.md" loses both endings.
  // "d.md" and "d.md.md" both lead to "d", and the shorter one's empty text wins over 'second'.
  // Upper and mixed case endings are not matched.
  EXPECT_EQ(rows("SELECT id || '=' || content FROM pages ORDER BY id"),
            (std::vector<std::string>{"README.MD=upper", "a=kept", "b=bee", "c=sea", "d=",
                                      "x.Md="}));
  // "b.md" is renamed in the index, while the row of "a.md" goes away with its page and is not
  // turned into a row for "a".
  EXPECT_EQ(rows("SELECT id FROM pages_fts ORDER BY id"), (std::vector<std::string>{"b"}));
}

TEST_F(MdPageIds, EveryReferenceFollowsThePage) {
  exec("PRAGMA foreign_keys = OFF");  // t3 points at a page that never existed
  exec("INSERT INTO pages (id, title) VALUES ('a', 'a'), ('a.md', 'a'), ('b.md', 'b'),"
       " ('c.md.md', 'c'), ('b.md/x', 'x');"
       "UPDATE pages SET parent_id = 'b.md' WHERE id = 'b.md/x';"
       "INSERT INTO tasks (id, title, page_id) VALUES ('t1', 'T1', 'a.md'), ('t2', 'T2', 'b.md'),"
       " ('t3', 'T3', 'Zed.md');"
       "INSERT INTO events (id, title, start_time, end_time, page_id)"
       " VALUES ('e1', 'E1', '09:00', '10:00', 'c.md.md');"
       "INSERT INTO item_pages VALUES ('t1', 'task', 'a'), ('t1', 'task', 'a.md'),"
       " ('t2', 'task', 'b.md');"
       "INSERT INTO tags (id, name) VALUES ('g', 'work');"
       "INSERT INTO item_tags VALUES ('g', 'b.md', 'page'), ('g', 'x.md', 'task');"
       "INSERT INTO _note_shadows VALUES ('b.md', 'h', 'bee', '000000000001-0000-dev_a');"
       "INSERT INTO _sync_renames VALUES ('old.md', 'b.md', '000000000002-0000-dev_a');"
       "INSERT INTO _sync_hlc_state (entity_type, entity_id, updated_hlc) VALUES"
       " ('note', 'b.md', 'h1'), ('note', 'a.md', 'h2'), ('note', 'a', 'h3'),"
       " ('task', 'x.md', 'h4');");
  exec("PRAGMA foreign_keys = ON");
  normalize_md_page_ids(*conn);

  // t1 moves to the surviving twin "a". "Zed.md" has no page, so t3 keeps its reference unchanged.
  EXPECT_EQ(rows("SELECT id || ':' || COALESCE(page_id, 'NULL') FROM tasks ORDER BY id"),
            (std::vector<std::string>{"t1:a", "t2:b", "t3:Zed.md"}));
  EXPECT_EQ(rows("SELECT page_id FROM events"), (std::vector<std::string>{"c"}));
  // t1 was linked to both "a" and "a.md"; after the rename these would be the same link, and one
  // row remains.
  EXPECT_EQ(rows("SELECT item_id || ':' || page_id FROM item_pages ORDER BY 1"),
            (std::vector<std::string>{"t1:a", "t2:b"}));
  // The ending is removed for items of type page alone: a task whose own id happens to be "x.md"
  // keeps it.
  EXPECT_EQ(rows("SELECT item_type || ':' || item_id FROM item_tags ORDER BY 1"),
            (std::vector<std::string>{"page:b", "task:x.md"}));
  // The parent reference follows "b.md" to "b", but the child's id has ".md" in the middle, not at
  // the end, and stays "b.md/x".
  EXPECT_EQ(rows("SELECT id || '<' || parent_id FROM pages WHERE parent_id IS NOT NULL"),
            (std::vector<std::string>{"b.md/x<b"}));
  EXPECT_EQ(rows("SELECT relative_path FROM _note_shadows WHERE base_hash = 'h'"),
            (std::vector<std::string>{"b"}));
  // Both sides of a recorded rename are stripped, including "old.md", which has no page row.
  EXPECT_EQ(rows("SELECT old_path || '>' || new_path FROM _sync_renames"),
            (std::vector<std::string>{"old>b"}));
  // For the note "a" the clock already stored under the plain id, h3, wins over h2 from "a.md".
  EXPECT_EQ(rows("SELECT entity_type || ':' || entity_id || ':' || updated_hlc FROM "
                 "_sync_hlc_state ORDER BY 1"),
            (std::vector<std::string>{"note:a:h3", "note:b:h1", "task:x.md:h4"}));
  EXPECT_EQ(rows("SELECT \"table\" FROM pragma_foreign_key_check"),
            (std::vector<std::string>{"tasks"}));  // only the task that pointed nowhere before
}

TEST_F(MdPageIds, ANormalisedDatabaseIsLeftAlone) {
  exec("INSERT INTO pages (id, title) VALUES ('b.md', 'b');"
       "INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'b.md');");
  normalize_md_page_ids(*conn);
  // The counter covers rows inserted, updated or deleted on this connection, so it would also
  // catch a second run that rewrote rows with the values they already had.
  const int64_t before = sqlite3_total_changes64(conn->handle());
  normalize_md_page_ids(*conn);
  EXPECT_EQ(sqlite3_total_changes64(conn->handle()), before);
  EXPECT_EQ(rows("SELECT page_id FROM tasks"), (std::vector<std::string>{"b"}));
}

TEST_F(MdPageIds, AFailureChangesNothing) {
  // A trigger that refuses the rename stands for any failing statement.
  exec("INSERT INTO pages (id, title) VALUES ('b.md', 'b');"
       "INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'b.md');"
       "CREATE TRIGGER refuse BEFORE UPDATE OF page_id ON tasks BEGIN SELECT RAISE(ABORT, 'no'); "
       "END;");
  normalize_md_page_ids(*conn);
  // These reads use the connection that made the changes and would see uncommitted ones, so the
  // old ids show that the work was undone, not merely left pending.
  EXPECT_EQ(rows("SELECT id FROM pages"), (std::vector<std::string>{"b.md"}));
  EXPECT_EQ(rows("SELECT page_id FROM tasks"), (std::vector<std::string>{"b.md"}));
  // A transaction left open would keep later writes on this connection from being committed on
  // their own.
  EXPECT_FALSE(conn->in_transaction());
}

}  // namespace
}  // namespace kestry::db
