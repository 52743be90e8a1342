// Made-up record ids: their form per prefix, and two made in one millisecond differing.
#include "db/record_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"

namespace kestry::db {
namespace {

// Task ids pad the hex to eight digits (0xa3f5c21 becomes 0a3f5c21), tag ids do not, and
// dictionary ids write decimal. A time before 1970 counts as 0, as -40 shows.
TEST(RecordId, EachPrefixWritesItsRandomBitsItsOwnWay) {
  struct Case {
    IdShape shape;
    int64_t millis;
    uint32_t random;
    std::string id;
  };
  const std::vector<Case> cases = {
      {kTaskId, 1700000000000, 0xa3f5c21, "task_1700000000000_0a3f5c21"},
      {kEventId, 5, 0xffffffff, "ev_5_ffffffff"},
      {kTagId, 1700000000000, 0xa3f5c21, "tag_1700000000000_a3f5c21"},
      {kSubtaskId, 1, 0, "sub_1_0"},
      {kCalendarId, 2, 255, "cal_2_ff"},
      {kImageId, 3, 16, "img_3_10"},
      {kDictionaryId, 1700000000000, 171138081, "dict_1700000000000_171138081"},
      {kTaskId, -40, 1, "task_0_00000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_record_id(c.shape, c.millis, c.random), c.id);
}

TEST(RecordId, ATakenIdMovesOnToTheNextMillisecond) {
  auto conn = Connection::open(":memory:");
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->execute_batch("CREATE TABLE tasks (id TEXT PRIMARY KEY)"));
  // Constant bits force the clash, so the two ids can differ in their milliseconds alone.
  const auto same_bits = [] { return 7u; };
  const std::string first = new_record_id(*conn, kTaskId, 1000, same_bits);
  // The first id has to be stored before the second is made, since a clash is found among the
  // table's rows: 1000 is taken, so 1001 is used.
  ASSERT_TRUE(conn->execute("INSERT INTO tasks (id) VALUES (?)", {first}));
  const std::string second = new_record_id(*conn, kTaskId, 1000, same_bits);
  EXPECT_EQ(first, "task_1000_00000007");
  EXPECT_EQ(second, "task_1001_00000007");
}

}  // namespace
}  // namespace kestry::db
