/*
 * Tests the walk that finds a program's descendants in a process listing, and the switch that uses
 * it. Turning the switch takes a snapshot, then throttles or releases the program and its
 * descendants; the fakes record both, so no real process is touched.
 */
#include "app/efficiency_mode.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_process_tree.h"

namespace kestry::app {
namespace {

using platform::ProcessEntry;

// 300 comes before its parent, so a single pass down the listing in search of known parents would
// miss it.
TEST(DescendantPids, FindsEveryGenerationWhateverTheListingOrder) {
  // 100 is the program; 300 is listed before its parent 200; 999 is someone else's.
  const std::vector<ProcessEntry> entries = {{1, 0},     {300, 200}, {999, 1}, {200, 100},
                                             {201, 100}, {400, 300}, {100, 1}};
  EXPECT_EQ(descendant_pids(100, entries), (std::vector<int>{200, 201, 300, 400}));
  EXPECT_TRUE(descendant_pids(100, {}).empty());
  EXPECT_TRUE(descendant_pids(5, entries).empty());
}

// 200 and 300 name each other as parent; each must be reported once and the walk must stop.
TEST(DescendantPids, ACycleInTheSnapshotEnds) {
  const std::vector<ProcessEntry> entries = {{200, 100}, {300, 200}, {200, 300}};
  EXPECT_EQ(descendant_pids(100, entries), (std::vector<int>{200, 300}));
}

// mode works on the two fakes, so they are declared, and therefore built, before it.
class EfficiencyModeTest : public ::testing::Test {
 protected:
  platform::fake::FakeProcessTree tree;
  platform::fake::RecordingThrottler throttler;
  EfficiencyMode mode{tree, throttler};
};

TEST_F(EfficiencyModeTest, ThrottlesTheProgramThenItsDescendantsAndLiftsItAgain) {
  tree.entries = std::vector<ProcessEntry>{{200, 100}, {300, 200}, {999, 1}};
  EXPECT_FALSE(*get_efficiency_mode(mode) == Json(true));

  ASSERT_TRUE(set_efficiency_mode(mode, true));
  EXPECT_EQ(*get_efficiency_mode(mode), Json(true));
  EXPECT_EQ(throttler.calls,
            (std::vector<std::pair<int, bool>>{{100, true}, {200, true}, {300, true}}));

  throttler.calls.clear();
  mode.apply(false);
  EXPECT_EQ(throttler.calls,
            (std::vector<std::pair<int, bool>>{{100, false}, {200, false}, {300, false}}));
  EXPECT_FALSE(mode.enabled());
}

// One snapshot for each real change, so four calls take two.
TEST_F(EfficiencyModeTest, TheSameValueTwiceWalksNothing) {
  mode.apply(true);
  mode.apply(true);
  EXPECT_EQ(tree.snapshots_taken, 1);
  mode.apply(false);
  mode.apply(false);
  EXPECT_EQ(tree.snapshots_taken, 2);
}

// nullopt stands for a listing that could not be had, unlike an empty one.
TEST_F(EfficiencyModeTest, WithoutASnapshotOnlyTheProgramIsThrottled) {
  tree.entries = std::nullopt;
  mode.apply(true);
  EXPECT_EQ(throttler.calls, (std::vector<std::pair<int, bool>>{{100, true}}));
}

}  // namespace
}  // namespace kestry::app
