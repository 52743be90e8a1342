#include "common/time.h"

#include <gtest/gtest.h>

namespace kestry {
namespace {

TEST(Time, MillisAndSecondsAreTheSameUnixClock) {
  const std::int64_t seconds = unix_seconds_now();
  const std::int64_t millis = unix_millis_now();
  EXPECT_GT(seconds, 1'700'000'000);  // after November 2023: not a zero or a steady clock
  EXPECT_GE(millis / 1000, seconds);
  EXPECT_LE(millis / 1000 - seconds, 2);
}

}  // namespace
}  // namespace kestry
