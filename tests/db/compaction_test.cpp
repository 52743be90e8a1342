// Compacting only when needed: the free pages always go back, and the file is rebuilt only when
// asked to or when the free pages cannot go back without it.
#include <gtest/gtest.h>

#include <string>

#include "db/compaction.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/temp_dir.h"

namespace kestry::db {
namespace {

int64_t number(const Connection& conn, const char* sql) {
  auto value = query_row(conn, sql, {}, [](Row& row) { return row.integer(0); });
  return value ? *value : -1;
}

TEST(CompactDatabaseIfNeeded, RebuildsOnlyWhenAskedOrWhenFreePagesWouldStay) {
  struct Case {
    const char* mode;  // the file's auto-vacuum mode when it is made
    bool deleted;      // rows deleted before, leaving free pages
    bool asked;
    bool rebuilt;
  };
  const Case cases[] = {
      {"INCREMENTAL", false, false, false}, {"INCREMENTAL", true, false, false},
      {"INCREMENTAL", false, true, true},   {"NONE", false, false, true},
      {"NONE", true, false, true},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.mode) + (c.deleted ? " deleted" : "") +
                              (c.asked ? " asked" : "");
    test::TempDir dir;
    const std::string file = (dir.path() / "x.db").string();
    auto conn = Connection::open(file);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(std::string("PRAGMA auto_vacuum = ") + c.mode +
                                    "; PRAGMA journal_mode = WAL;"
                                    "CREATE TABLE t (v TEXT);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                    "FROM n WHERE i < 500) "
                                    "INSERT INTO t SELECT printf('%.2000c', 'x') FROM n;"));
    if (c.deleted) ASSERT_TRUE(conn->execute_batch("DELETE FROM t WHERE rowid > 100;"));
    // What a workspace connection asks for when it opens.
    ASSERT_TRUE(conn->execute_batch("PRAGMA auto_vacuum = INCREMENTAL;"));
    const int64_t pages_before = number(*conn, "PRAGMA page_count");

    EXPECT_EQ(compact_database_if_needed(*conn, c.asked), c.rebuilt) << label;
    EXPECT_EQ(number(*conn, "PRAGMA freelist_count"), 0) << label;
    auto reopened = Connection::open(file);  // the mode the file has, not the one asked for
    ASSERT_TRUE(reopened);
    EXPECT_EQ(number(*reopened, "PRAGMA auto_vacuum"), 2) << label;
    EXPECT_EQ(number(*conn, "SELECT count(*) FROM t"), c.deleted ? 100 : 500) << label;
    if (c.deleted) EXPECT_LT(number(*conn, "PRAGMA page_count"), pages_before) << label;
  }
}

}  // namespace
}  // namespace kestry::db
