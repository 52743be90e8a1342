// Transactions on a file shared by two connections: when the write lock is taken, and what a
// writer that meets a busy database is told.
#include "db/transaction.h"

#include <gtest/gtest.h>

#include <string>

#include "db/connection.h"
#include "support/temp_dir.h"

namespace kestry::db {
namespace {

class SharedFile : public testing::Test {
 protected:
  Connection open() {
    auto conn = Connection::open((dir_.path() / "t.db").string());
    EXPECT_TRUE(conn) << conn.message();
    EXPECT_TRUE(conn->execute_batch("PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 0;"));
    return std::move(conn).value();
  }
  kestry::test::TempDir dir_{"kestry-tx"};
};

TEST_F(SharedFile, ATransactionTakesTheWriteLockWhenItBegins) {
  Connection first = open();
  Connection second = open();
  ASSERT_TRUE(first.execute_batch("CREATE TABLE t (x)"));

  auto writer = Transaction::begin(first);
  ASSERT_TRUE(writer) << writer.message();
  auto other = Transaction::begin(second);
  ASSERT_FALSE(other) << "a second writer must wait for the first, not begin beside it";
  EXPECT_EQ(other.error().code, 5) << other.message();  // SQLITE_BUSY
  auto reader = Transaction::begin(second, TransactionMode::deferred);
  EXPECT_TRUE(reader) << "readers still begin beside a writer";
}

// The fault a deferred writer had: its snapshot is older than another connection's commit, so
// its first write is refused at once, after the caller may have moved files.
TEST_F(SharedFile, AWriterIsNotCaughtOutByACommitAfterItBegan) {
  Connection first = open();
  Connection second = open();
  ASSERT_TRUE(first.execute_batch("CREATE TABLE t (x)"));

  auto tx = Transaction::begin(first);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(first.execute("SELECT count(*) FROM t"));
  EXPECT_FALSE(second.execute("INSERT INTO t VALUES (1)"));  // waits behind the writer instead
  EXPECT_TRUE(first.execute("INSERT INTO t VALUES (2)"));
  EXPECT_TRUE(tx->commit());
}

}  // namespace
}  // namespace kestry::db
