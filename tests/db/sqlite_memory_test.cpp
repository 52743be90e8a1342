#include "db/sqlite_memory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <algorithm>

#include "db/connection.h"
#include "db/statement.h"

namespace kestry::db {
namespace {

constexpr int kMiB = 1 << 20;

// Writes a pattern that tells every byte's place, so a lost or shifted byte shows.
void fill(void* p, int bytes) {
  auto* b = static_cast<std::uint8_t*>(p);
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
}
int first_wrong(const void* p, int bytes) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (int i = 0; i < bytes; ++i) {
    if (b[i] != static_cast<std::uint8_t>(i * 7 + i / 251)) return i;
  }
  return -1;
}

TEST(SqliteMemory, IsSqlitesAllocatorOnceAConnectionOpened) {
  ASSERT_TRUE(Connection::open(":memory:"));
  EXPECT_TRUE(install_sqlite_memory());
}

// Blocks keep their bytes and report their size whichever side of the mapping threshold they
// start and end on.
TEST(SqliteMemory, ResizingKeepsTheBytesAcrossTheThreshold) {
  ASSERT_TRUE(Connection::open(":memory:"));
  struct Case {
    const char* name;
    int from;
    int to;
  };
  const Case cases[] = {
      {"small to small", 1000, 3000},
      {"small to mapped", 3 * kMiB, 5 * kMiB},
      {"mapped to larger", 5 * kMiB, 9 * kMiB},
      {"mapped to smaller", 9 * kMiB, 6 * kMiB},
      {"mapped within its huge page", 5 * kMiB, 5 * kMiB + 24},
      {"mapped to small", 6 * kMiB, 4000},
      {"odd sizes", 4 * kMiB - 3, 4 * kMiB + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* p = sqlite3_malloc(c.from);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(sqlite3_msize(p), static_cast<sqlite3_uint64>(c.from));
    fill(p, c.from);
    void* q = sqlite3_realloc(p, c.to);
    ASSERT_NE(q, nullptr);
    EXPECT_GE(sqlite3_msize(q), static_cast<sqlite3_uint64>(c.to));
    EXPECT_LT(sqlite3_msize(q), static_cast<sqlite3_uint64>(c.to) + 8);
    EXPECT_EQ(first_wrong(q, std::min(c.from, c.to)), -1);
    std::memset(q, 0xA5, static_cast<std::size_t>(c.to));  // the whole new size is writable
    sqlite3_free(q);
  }
}

// A memory database grows through mapped buffers as it fills and keeps every row after it
// shrinks back below the threshold.
TEST(SqliteMemory, AMemoryDatabaseKeepsItsRowsAsItsBufferGrowsAndShrinks) {
  auto conn = Connection::open("file:/sqlite-memory-test?vfs=memdb");
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->execute_batch(
      "CREATE TABLE t (k INTEGER PRIMARY KEY, v BLOB);"
      "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 6000)"
      " INSERT INTO t SELECT k, randomblob(4000) FROM n;"
      "DELETE FROM t WHERE k > 100;"
      "VACUUM;"));
  auto rows = conn->prepare("SELECT count(*), sum(length(v)) FROM t");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(*rows->step());
  EXPECT_EQ(rows->row().integer(0), 100);
  EXPECT_EQ(rows->row().integer(1), 400000);
  auto check = conn->prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check);
  ASSERT_TRUE(*check->step());
  EXPECT_EQ(check->row().text(0), "ok");
}

}  // namespace
}  // namespace kestry::db
