// Typed column reads, the one-row and list reads, parameter binding and their error texts.
#include <gtest/gtest.h>

#include <functional>

#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// Runs short SQL statements on fresh in-memory databases and checks the values, error kinds and
// error texts that come back. A query function steps the statement and hands a Row to a reader
// callback; a failed column read makes the result an error even though the callback returns a
// value. The list reads apply such a callback row by row and either drop a failing row or give up
// on the whole list. The transaction tests look at what is left in the table once a Transaction
// has gone out of scope.
Connection memory_db() {
  auto conn = Connection::open(":memory:");
  EXPECT_TRUE(conn.ok());
  return std::move(conn).value();
}

// A one-row read whose reader touches a single column, answering the error text or "ok".
std::string read_error(const Connection& conn, const std::string& sql,
                       const std::function<void(Row&)>& read) {
  // The 0 is only a placeholder, as the callback has to return something. A failed column read, or
  // a query without rows, still comes out as the error of the result.
  auto result = query_row(conn, sql, {}, [&](Row& row) {
    read(row);
    return 0;
  });
  return result ? "ok" : result.message();
}

TEST(RowReads, ErrorTexts) {
  auto conn = memory_db();
  struct Case {
    const char* sql;
    std::function<void(Row&)> read;
    const char* expected;
  };
  // The UTF-8 cases differ in how much of the text is bad. In 61 FF 62 the FF can start no
  // character, so one byte is wrong at index 1. E2 82 is a good start of a three-byte character
  // cut off by the end, hence "incomplete". In 41 E2 28 A1 the 28 does not continue E2, so only E2
  // is counted. In F0 90 80 41 three bytes fit before 41 breaks the character, so three are
  // reported from index 0.
  const Case cases[] = {
      {"SELECT 1 WHERE 0", [](Row& r) { r.integer(0); }, "Query returned no rows"},
      {"SELECT 1", [](Row& r) { r.integer(3); }, "Invalid column index: 3"},
      {"SELECT NULL AS title", [](Row& r) { r.text(0); },
       "Invalid column type Null at index: 0, name: title"},
      {"SELECT 1.5 AS amount", [](Row& r) { r.integer(0); },
       "Invalid column type Real at index: 0, name: amount"},
      {"SELECT 7 AS id", [](Row& r) { r.text(0); },
       "Invalid column type Integer at index: 0, name: id"},
      {"SELECT 'x' AS n", [](Row& r) { r.optional_integer(0); },
       "Invalid column type Text at index: 0, name: n"},
      {"SELECT X'00' AS b", [](Row& r) { r.optional_text(0); },
       "Invalid column type Blob at index: 0, name: b"},
      {"SELECT NULL AS f", [](Row& r) { r.flag(0); },
       "Invalid column type Null at index: 0, name: f"},
      {"SELECT 0,1,2,3,4,-1", [](Row& r) { r.optional_small_count(5); },
       "Integer -1 out of range at index 5"},
      {"SELECT 0,1,2,3,4,4294967296", [](Row& r) { r.optional_small_count(5); },
       "Integer 4294967296 out of range at index 5"},
      {"SELECT -3", [](Row& r) { r.count(0); }, "Integer -3 out of range at index 0"},
      {"SELECT 'a', CAST(X'61FF62' AS TEXT)", [](Row& r) { r.text(1); },
       "Conversion error from type Text at index: 1, invalid utf-8 sequence of 1 bytes from "
       "index 1"},
      {"SELECT CAST(X'E282' AS TEXT)", [](Row& r) { r.optional_text(0); },
       "Conversion error from type Text at index: 0, incomplete utf-8 byte sequence from index "
       "0"},
      {"SELECT CAST(X'41E228A1' AS TEXT)", [](Row& r) { r.text(0); },
       "Conversion error from type Text at index: 0, invalid utf-8 sequence of 1 bytes from "
       "index 1"},
      {"SELECT CAST(X'F0908041' AS TEXT)", [](Row& r) { r.text(0); },
       "Conversion error from type Text at index: 0, invalid utf-8 sequence of 3 bytes from "
       "index 0"},
      {"SELECT NULL, 4294967295, 'é'",
       [](Row& r) {
         // NULL is a value for the optional readers; the plain text reader refuses it, as the
         // title case shows.
         EXPECT_FALSE(r.optional_text(0).has_value());
         // 4294967295 is the largest value an unsigned 32-bit count holds; one more is refused in
         // the case above.
         EXPECT_EQ(r.optional_small_count(1), 4294967295u);
         EXPECT_EQ(r.text(2), "é");
       },
       "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(conn, c.sql, c.read), c.expected) << c.sql;
}

TEST(RowReads, FirstFailingReadDecidesAndLaterReadsAreSkipped) {
  auto conn = memory_db();
  // Each column is wrong for its reader: 2.5 is no integer and NULL is no text. The expected
  // message names index 1, so the error depends on the order of the calls and not on the order of
  // the columns.
  auto result = query_row(conn, "SELECT NULL AS a, 2.5 AS b", {}, [](Row& row) {
    row.integer(1);  // read first: its error is the row's
    row.text(0);
    EXPECT_EQ(row.integer_or_zero(1), 0);
    return 0;
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.message(), "Invalid column type Real at index: 1, name: b");
}

TEST(RowReads, DefaultedIntegerNeverFailsTheRow) {
  auto conn = memory_db();
  // NULL, 'x' and 1.5 each count as 0, so the sum is 0 + 0 + 0 + 9 = 9. The strict integer reader
  // would fail the row on such values.
  auto result = query_row(conn, "SELECT NULL, 'x', 1.5, 9", {}, [](Row& row) {
    return row.integer_or_zero(0) + row.integer_or_zero(1) + row.integer_or_zero(2) +
           row.integer_or_zero(3);
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 9);
}

TEST(RowReads, ParameterCountMismatch) {
  auto conn = memory_db();
  struct Case {
    Params params;
    const char* sql;
    const char* expected;
  };
  // With too many values the count stops at the first one that does not fit, so five values for
  // two places give "Got 3". With too few, the number passed is reported.
  const Case cases[] = {
      {{1, 2}, "SELECT ?", "Wrong number of parameters passed to query. Got 2, needed 1"},
      {{}, "SELECT ?", "Wrong number of parameters passed to query. Got 0, needed 1"},
      {{1, 2, 3, 4, 5}, "SELECT ?, ?", "Wrong number of parameters passed to query. Got 3, needed 2"},
      {{1}, "SELECT ?1, ?2", "Wrong number of parameters passed to query. Got 1, needed 2"},
  };
  for (const Case& c : cases) {
    auto result = query_row_first_text(conn, c.sql, c.params);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DbErrorKind::parameter_count);
    EXPECT_EQ(result.message(), c.expected);
  }
}

TEST(RowReads, BindsEveryValueKind) {
  auto conn = memory_db();
  std::optional<std::string> absent;
  // The fourth value is returned itself, not its type, so that its length can be checked: 3 bytes
  // with a NUL in the middle, which a C-string bind would cut to 1. The shift to 2^40 needs a
  // 64-bit bind, and true is stored as an integer.
  auto result = query_row(conn, "SELECT typeof(?1), typeof(?2), typeof(?3), ?4, typeof(?5)",
                          {absent, int64_t{1} << 40, 0.5, std::string("t\0x", 3), true},
                          [](Row& row) {
                            return row.text(0) + row.text(1) + row.text(2) + "|" +
                                   std::to_string(row.text(3).size()) + row.text(4);
                          });
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(*result, "nullintegerreal|3integer");
}

TEST(RowReads, SqliteErrorsKeepTheirCodes) {
  auto conn = memory_db();
  // The table is looked up while the statement is prepared, so this fails before any row is
  // stepped. Code 1 is SQLITE_ERROR.
  auto missing = query_row_first_text(conn, "SELECT x FROM missing", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, 1);
  EXPECT_EQ(missing.message(), "no such table: missing");

  // A failure while stepping, after a successful prepare.
  auto overflow = query_row_exists(conn, "SELECT abs(?)", {INT64_MIN});
  // INT64_MIN has no positive counterpart in 64 bits, so abs() can only fail once it is evaluated.
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().kind, DbErrorKind::sqlite);
  EXPECT_EQ(overflow.message(), "integer overflow");
}

class ListReads : public testing::Test {
 protected:
  void SetUp() override {
    // Row 2 holds NULL in s on purpose: it is the one row that the read function below cannot turn
    // into text.
    ASSERT_TRUE(conn.execute_batch("CREATE TABLE t (n INTEGER, s TEXT);"
                                   "INSERT INTO t VALUES (1, 'a'), (2, NULL), (3, 'c');"));
  }
  // Built before SetUp runs, and anew for each test, so a change to the table does not reach the
  // next test.
  Connection conn = memory_db();
  static std::string read(Row& row) { return std::to_string(row.integer(0)) + row.text(1); }
};

TEST_F(ListReads, SkippingDropsOnlyTheFailingRow) {
  auto rows = query_list_skipping(conn, "SELECT n, s FROM t ORDER BY n", {}, read);
  EXPECT_EQ(rows, (std::vector<std::string>{"1a", "3c"}));
  // The single-column list follows the same skipping rule: the NULL of row 2 is left out, not
  // returned as an empty string.
  EXPECT_EQ(query_text_list(conn, "SELECT s FROM t ORDER BY n", {}),
            (std::vector<std::string>{"a", "c"}));
}

TEST_F(ListReads, StrictFailsWithTheFirstFailingRow) {
  // Row 1 reads well, yet no partial list is returned: the error of row 2 replaces it.
  auto rows = query_list_strict(conn, "SELECT n, s FROM t ORDER BY n", {}, read);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.message(), "Invalid column type Null at index: 1, name: s");
}

TEST_F(ListReads, SkippingEndsAtAStepFailure) {
  // abs() overflows on the second row only (rowid order): no rows come after it.
  ASSERT_TRUE(conn.execute_batch("UPDATE t SET n = -9223372036854775807 - 1 WHERE n = 2"));
  auto rows = query_list_skipping(conn, "SELECT abs(n), 'x' FROM t", {}, read);
  // Row 3 would read as "3x". It is missing because a failed step ends the list, whereas a failed
  // column read costs only its own row.
  EXPECT_EQ(rows, (std::vector<std::string>{"1x"}));
}

TEST_F(ListReads, GenericReaders) {
  EXPECT_TRUE(query_row_exists(conn, "SELECT 1 FROM t WHERE n = ?", {3}));
  auto none = query_row_exists(conn, "SELECT 1 FROM t WHERE n = ?", {9});
  // No match is reported as a no-rows error and not as a false value, so callers must ask
  // is_no_rows() to tell it from a real failure.
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().is_no_rows());
  EXPECT_EQ(*query_row_count(conn, "SELECT COUNT(*) FROM t", {}), 3u);
  EXPECT_EQ(*query_row_text_pair(conn, "SELECT s, 'z' FROM t WHERE n = 3", {}),
            std::make_pair(std::string("c"), std::string("z")));
  // A one-row read looks only at the first row.
  EXPECT_EQ(*query_row_first_text(conn, "SELECT s FROM t ORDER BY n DESC", {}), "c");
}

TEST(Transactions, RollBackUnlessCommitted) {
  auto conn = memory_db();
  ASSERT_TRUE(conn.execute_batch("CREATE TABLE t (n INTEGER)"));
  {
    // The inner block matters: the rollback happens when tx is destroyed, so the checks have to
    // come after the closing brace.
    auto tx = Transaction::begin(conn, TransactionMode::immediate);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn.execute("INSERT INTO t VALUES (1)"));
  }
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(*query_row_count(conn, "SELECT COUNT(*) FROM t", {}), 0u);
  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn.execute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(tx->commit());
  }
  // Only the committed row 2 counts; the insert of 1 went with its transaction.
  EXPECT_EQ(*query_row_count(conn, "SELECT COUNT(*) FROM t", {}), 1u);
}

TEST(Transactions, CommitFailsWhenSqliteEndedTheTransaction) {
  auto conn = memory_db();
  auto tx = Transaction::begin(conn);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(conn.execute_batch("ROLLBACK"));  // as SQLite does after a disk-full error
  // No transaction is open any more, so the commit has to report failure instead of claiming that
  // the work was saved.
  EXPECT_FALSE(tx->commit());
}

}  // namespace
}  // namespace kestry::db
