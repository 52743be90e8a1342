/*
 * Checks a hybrid logical clock: its text form, how ticks and received stamps move it, and which
 * stamps are refused. The clock state is a pair of physical milliseconds and a counter. A tick or
 * receive takes the wall clock if that is ahead, and otherwise counts on, so that later stamps
 * sort after earlier ones as plain bytes.
 */
#include "sync/hlc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestry::sync {
namespace {

constexpr std::string_view kDevice = "dev_0123456789ab";

TEST(Hlc, TextForm) {
  EXPECT_EQ(format_hlc({1'700'000'000'000, 2}, kDevice), "018bcfe56800-0002-dev_0123456789ab");
  // Twelve hex digits, a dash, four hex digits, a dash and the 16 characters of kDevice: 12 + 1 +
  // 4 + 1 + 16 = 34.
  EXPECT_EQ(format_hlc({1'700'000'000'000, 2}, kDevice).size(), 34u);
  // Only the low 48 bits show.
  EXPECT_EQ(format_hlc({(std::uint64_t{1} << 48) + 5, 0}, "d"), "000000000005-0000-d");
}

// Each row starts a fresh clock at `start`, then ticks or receives once.
TEST(Hlc, TickAndReceiveTable) {
  // The remote stamps are hex: c8 is 200 and 64 is 100. In ReceiveAheadTakesTheRemote the remote
  // 200 beats both the local 100 and the wall clock 150, so the clock becomes 200 with the remote
  // counter 7 plus one, 8. A malformed stamp leaves the clock to count on by itself, from 1 to 2
  // in most of those rows.
  struct Case {
    const char* name;
    HlcParts start;
    std::uint64_t now;
    const char* remote;  // nullptr: a tick
    HlcParts after;
  };
  const std::vector<Case> cases = {
      {"TickTakesAWallClockAhead", {100, 5}, 200, nullptr, {200, 0}},
      {"TickInTheSameMillisecondCounts", {200, 0}, 200, nullptr, {200, 1}},
      {"TickWithTheClockSetBackCounts", {200, 3}, 50, nullptr, {200, 4}},
      {"TickThatWouldReachFFFFMovesOn", {200, 0xFFFE}, 200, nullptr, {201, 0}},
      {"TickBefore1970OnlyCounts", {0, 0}, 0, nullptr, {0, 1}},
      {"ReceiveBehindTheWallClock", {100, 0}, 300, "0000000000c8-0007-x", {300, 0}},
      {"ReceiveAheadTakesTheRemote", {100, 0}, 150, "0000000000c8-0007-x", {200, 8}},
      {"ReceiveEqualTakesTheLargerCounter", {200, 9}, 150, "0000000000c8-0003-x", {200, 10}},
      {"ReceiveEqualRemoteCounterLarger", {200, 2}, 150, "0000000000c8-0006-x", {200, 7}},
      {"ReceiveOlderCounts", {200, 2}, 150, "000000000064-0006-x", {200, 3}},
      {"ReceiveCounterSaturates", {100, 0}, 150, "0000000000c8-ffff-x", {200, 0xFFFF}},
      {"ReceiveUpperCaseAndPlus", {100, 0}, 150, "+0000000000C8-+000A-x", {200, 11}},
      {"ReceiveDeviceIdMayHoldDashes", {100, 0}, 150, "c8-1-dev-with-dash", {200, 2}},
      {"MalformedTwoParts", {200, 1}, 150, "0000000000c8-0001", {200, 2}},
      {"MalformedNotHex", {200, 1}, 150, "zz-0001-x", {200, 2}},
      {"MalformedCounterTooWide", {200, 1}, 150, "c8-10000-x", {200, 2}},
      {"MalformedEmptyPart", {200, 1}, 150, "-0001-x", {200, 2}},
      {"MalformedTakesAWallClockAhead", {200, 1}, 300, "nonsense", {300, 0}},
      {"MalformedNeverMovesOnAtSaturation", {200, 0xFFFF}, 150, "x", {200, 0xFFFF}},
      // A physical part of 2^48 or more cannot be shown in a stamp; taken whole it would order
      // every later local stamp below earlier ones.
      {"PhysicalOf48BitsIsMalformed", {200, 1}, 150, "1000000000000-0000-x", {200, 2}},
      {"PhysicalJustUnder48Bits", {200, 1}, 150, "ffffffffffff-0000-x", {0xFFFFFFFFFFFF, 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HybridLogicalClock clock(test.start);
    if (test.remote) {
      clock.receive(test.remote, test.now);
    } else {
      clock.tick(test.now, kDevice);
    }
    EXPECT_EQ(clock.state().physical, test.after.physical);
    EXPECT_EQ(clock.state().counter, test.after.counter);
  }
}

TEST(Hlc, StampsOrderAsBytesAfterAReceiveAhead) {
  HybridLogicalClock clock;
  const std::string first = clock.tick(1000, kDevice);
  const std::string second = clock.tick(1000, kDevice);
  EXPECT_LT(first, second);
  // The wall clock is behind the remote stamp, so the clock takes 5000 and counter 4. The tick at
  // 1001 then keeps 5000 and counts to 5.
  clock.receive(format_hlc({5000, 3}, "dev_other"), 1000);
  const std::string third = clock.tick(1001, kDevice);
  EXPECT_GT(third, format_hlc({5000, 3}, "dev_other"));
  EXPECT_EQ(third, format_hlc({5000, 5}, kDevice));
}

TEST(Hlc, ParseRefusesAWidePhysicalPart) {
  // A one followed by twelve zeros in hex is 2^48, the first value that no longer fits in twelve
  // digits.
  EXPECT_FALSE(parse_hlc("1000000000000-0000-x"));
  EXPECT_FALSE(parse_hlc("ffffffffffffffffff-0000-x"));
  ASSERT_TRUE(parse_hlc("018bcfe56800-0002-dev_0123456789ab"));
  EXPECT_EQ(parse_hlc("018bcfe56800-0002-dev_0123456789ab")->physical, 1'700'000'000'000u);
}

}  // namespace
}  // namespace kestry::sync
