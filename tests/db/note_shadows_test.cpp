// Shadow seeding from the record of changed pages: after a pass every page has a shadow for its
// content, exactly as a pass that read every page would leave it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/note_shadows.h"
#include "db/schema.h"

namespace kestry::db {
namespace {

std::set<std::string> texts(const Connection& conn, const std::string& sql) {
  auto list = query_text_list(conn, sql, {});
  return {list.begin(), list.end()};
}

// What seeding every page would leave: the shadows there were, and one for every page's
// current content (the hash goes with the content, so the content stands for it here).
std::set<std::string> expected_shadows(const Connection& conn) {
  std::set<std::string> out =
      texts(conn, "SELECT relative_path || '|' || base_content FROM _note_shadows");
  for (const std::string& page : texts(conn, "SELECT id || '|' || content FROM pages"))
    out.insert(page);
  return out;
}

class ShadowSeeding : public test::OpenedWorkspace {};

TEST_F(ShadowSeeding, APassSeedsExactlyWhatSeedingEveryPageWould) {
  struct Case {
    const char* name;
    const char* change;
  };
  const std::vector<Case> cases = {
      {"content saved", "UPDATE pages SET content = 'one, again' WHERE id = 'a'"},
      {"saved twice",
       "UPDATE pages SET content = 'x' WHERE id = 'b'; "
       "UPDATE pages SET content = 'y' WHERE id = 'b'"},
      {"page added", "INSERT INTO pages (id, title, content) VALUES ('c', 'c', 'three')"},
      {"page renamed", "UPDATE pages SET id = 'a2' WHERE id = 'a'"},
      {"shadow deleted", "DELETE FROM _note_shadows WHERE relative_path = 'b'"},
      {"shadow moved",
       "UPDATE _note_shadows SET relative_path = 'elsewhere' WHERE relative_path = 'c'"},
      {"page deleted", "DELETE FROM pages WHERE id = 'c'"},
      // A database from before the record: every page is read once.
      {"record missing",
       "DROP TRIGGER _unseeded_page_insert; DROP TRIGGER _unseeded_page_update; "
       "DROP TRIGGER _unseeded_shadow_delete; DROP TRIGGER _unseeded_shadow_update; "
       "DROP TABLE _unseeded_pages; UPDATE pages SET content = 'z' WHERE id = 'b'"},
      {"trigger missing", "DROP TRIGGER _unseeded_page_update; UPDATE pages SET content = 'w'"},
  };
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO pages (id, title, content) VALUES ('a', 'a', 'one'), ('b', 'b', 'two')"));
  ASSERT_TRUE(ensure_workspace_schema(*conn));
  for (const Case& c : cases) {
    ASSERT_TRUE(conn->execute_batch(c.change)) << c.name;
    const std::set<std::string> expected = expected_shadows(*conn);
    ASSERT_TRUE(ensure_workspace_schema(*conn)) << c.name;
    EXPECT_EQ(texts(*conn, "SELECT relative_path || '|' || base_content FROM _note_shadows"),
              expected)
        << c.name;
    EXPECT_EQ(*query_row_count(*conn, "SELECT COUNT(*) FROM _unseeded_pages", {}), 0u) << c.name;
    EXPECT_EQ(*query_row_count(*conn,
                               "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE "
                               "'\\_unseeded%' ESCAPE '\\'",
                               {}),
              5u)
        << c.name;
  }
}

}  // namespace
}  // namespace kestry::db
