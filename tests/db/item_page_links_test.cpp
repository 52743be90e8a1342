// Page links back-filled from the record of changed items: after a pass every task and event
// with a page id has its link, exactly as a pass that read every item would leave it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/schema.h"

namespace kestry::db {
namespace {

std::set<std::string> texts(const Connection& conn, const std::string& sql) {
  auto list = query_text_list(conn, sql, {});
  return {list.begin(), list.end()};
}

constexpr const char* kLinks =
    "SELECT item_id || ':' || item_type || ':' || page_id FROM item_pages";

// The links there were, and one for every item whose page id is not blank.
std::set<std::string> expected_links(const Connection& conn) {
  std::set<std::string> out = texts(conn, kLinks);
  for (const char* sql :
       {"SELECT id || ':task:' || page_id FROM tasks WHERE TRIM(page_id) != ''",
        "SELECT id || ':event:' || page_id FROM events WHERE TRIM(page_id) != ''"}) {
    for (const std::string& link : texts(conn, sql)) out.insert(link);
  }
  return out;
}

class ItemPageLinks : public test::OpenedWorkspace {};

TEST_F(ItemPageLinks, APassLinksExactlyWhatReadingEveryItemWould) {
  struct Case {
    const char* name;
    const char* change;
  };
  const std::vector<Case> cases = {
      {"task added", "INSERT INTO tasks (id, title, page_id) VALUES ('t2', 'T2', 'p')"},
      {"task without page", "INSERT INTO tasks (id, title, page_id) VALUES ('t3', 'T3', '  ')"},
      {"task moved", "UPDATE tasks SET page_id = 'q' WHERE id = 't1'"},
      {"event added",
       "INSERT INTO events (id, title, start_time, end_time, page_id) "
       "VALUES ('e2', 'E2', '09:00', '10:00', 'q')"},
      {"link deleted", "DELETE FROM item_pages WHERE item_id = 'e1'"},
      {"link changed", "UPDATE item_pages SET page_id = 'elsewhere' WHERE item_id = 't2'"},
      {"record missing",
       "DROP TRIGGER _unlinked_task_insert; DROP TRIGGER _unlinked_task_update; "
       "DROP TRIGGER _unlinked_event_insert; DROP TRIGGER _unlinked_event_update; "
       "DROP TRIGGER _unlinked_link_delete; DROP TRIGGER _unlinked_link_update; "
       "DROP TABLE _unlinked_items; DELETE FROM item_pages"},
      {"trigger missing", "DROP TRIGGER _unlinked_link_delete; DELETE FROM item_pages"},
  };
  ASSERT_TRUE(conn->execute_batch(
      "PRAGMA foreign_keys = OFF;"  // a page id of blanks names no page
      "INSERT INTO pages (id, title) VALUES ('p', 'p'), ('q', 'q'), ('elsewhere', 'e');"
      "INSERT INTO tasks (id, title, page_id) VALUES ('t1', 'T1', 'p');"
      "INSERT INTO events (id, title, start_time, end_time, page_id) "
      "VALUES ('e1', 'E1', '09:00', '10:00', 'p')"));
  ASSERT_TRUE(ensure_workspace_schema(*conn));
  for (const Case& c : cases) {
    ASSERT_TRUE(conn->execute_batch(c.change)) << c.name;
    const std::set<std::string> expected = expected_links(*conn);
    ASSERT_TRUE(ensure_workspace_schema(*conn)) << c.name;
    EXPECT_EQ(texts(*conn, kLinks), expected) << c.name;
    EXPECT_EQ(*query_row_count(*conn, "SELECT COUNT(*) FROM _unlinked_items", {}), 0u) << c.name;
  }
}

}  // namespace
}  // namespace kestry::db
