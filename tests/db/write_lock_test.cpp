#include "db/write_lock.h"

#include <gtest/gtest.h>

#include <future>

namespace kestry::db {
namespace {

TEST(WriteLock, TheTokenTellsWhetherThisThreadHoldsIt) {
  EXPECT_EQ(write_lock_token(), WriteLockToken::free);
  {
    WorkspaceWriteLock lock;
    EXPECT_EQ(write_lock_token(), WriteLockToken::held);
    EXPECT_EQ(lock.token(), WriteLockToken::held);
    // Another thread does not hold it, and waits for it.
    auto other = std::async(std::launch::async, [] { return write_lock_token(); });
    EXPECT_EQ(other.get(), WriteLockToken::free);
    // A routine told that its caller holds it does not take it again.
    WriteLockUnlessHeld inner(lock.token());
    EXPECT_EQ(write_lock_token(), WriteLockToken::held);
  }
  EXPECT_EQ(write_lock_token(), WriteLockToken::free);
  {
    WriteLockUnlessHeld taken(WriteLockToken::free);
    EXPECT_EQ(write_lock_token(), WriteLockToken::held);
  }
  EXPECT_EQ(write_lock_token(), WriteLockToken::free);
}

TEST(WriteLockDeathTest, TakingItTwiceOnOneThreadEndsTheProcessInsteadOfHanging) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        WorkspaceWriteLock first;
        WorkspaceWriteLock second;
      },
      "taken twice");
}

}  // namespace
}  // namespace kestry::db
