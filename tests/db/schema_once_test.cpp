// The once-per-path state of the first-open steps under concurrent opens.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "db/schema_once.h"

namespace kestry::db {
namespace {

// Checks that a pass runs once for a path however many openers arrive, and runs again only after a
// failure. run_once answers true to the caller whose pass ran, false when the path was already
// done, and an error when the pass failed. Promises hold a pass open midway, so a second opener
// can arrive while it runs.
TEST(SchemaEnsuredPaths, LaterOpenersWaitForTheRunningPass) {
  SchemaEnsuredPaths paths;
  std::promise<void> started, release;
  std::atomic<int> runs{0};
  auto blocking_pass = [&]() -> DbStatus {
    ++runs;
    started.set_value();
    release.get_future().wait();
    return {};
  };
  auto first = std::async(std::launch::async, [&] { return paths.run_once("a", blocking_pass); });
  started.get_future().wait();
  std::atomic<bool> second_done{false};
  auto second = std::async(std::launch::async, [&] {
    auto r = paths.run_once("a", [&]() -> DbStatus {
      ++runs;
      return {};
    });
    second_done = true;
    return r;
  });
  // Gives the second opener time to reach run_once; one that did not wait would normally have set
  // second_done by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(second_done);  // waiting, not skipping ahead of an unfinished schema
  // Another path is not held up.
  EXPECT_TRUE(*paths.run_once("b", [] { return DbStatus(); }));
  release.set_value();
  EXPECT_TRUE(*first.get());
  EXPECT_FALSE(*second.get());  // it had run
  EXPECT_EQ(runs, 1);
}

TEST(SchemaEnsuredPaths, AFailedPassIsRunAgainByTheNextOpener) {
  SchemaEnsuredPaths paths;
  auto failing = [] { return DbStatus(DbError::sqlite(1, 1, "boom")); };
  auto r = paths.run_once("a", failing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "boom");
  // A failure leaves the path unmarked, which is what lets the next call run its pass.
  EXPECT_FALSE(paths.contains("a"));
  int runs = 0;
  EXPECT_TRUE(*paths.run_once("a", [&] {
    ++runs;
    return DbStatus();
  }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(paths.contains("a"));
}

TEST(SchemaEnsuredPaths, AWaiterRetriesWhenTheRunningPassFails) {
  SchemaEnsuredPaths paths;
  std::promise<void> started, release;
  auto first = std::async(std::launch::async, [&] {
    return paths.run_once("a", [&]() -> DbStatus {
      started.set_value();
      release.get_future().wait();
      return DbError::sqlite(1, 1, "boom");
    });
  });
  started.get_future().wait();
  auto second = std::async(std::launch::async, [&] {
    return paths.run_once("a", [] { return DbStatus(); });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release.set_value();
  EXPECT_FALSE(first.get());
  auto r = second.get();
  ASSERT_TRUE(r);
  // The first opener keeps its own error; the waiter does not inherit it.
  EXPECT_TRUE(*r);  // it ran the pass itself
}

}  // namespace
}  // namespace kestry::db
