/*
 * Pins the text a duration is shown as, with table rows for each unit and for values on either
 * side of a rounding step.
 */
#include "app/duration_text.h"

#include <gtest/gtest.h>

namespace kestry::app {
namespace {

using std::chrono::nanoseconds;

// The unit is settled before rounding: 12'345 ns is 12.345 µs and becomes 12.35, while 999'995'000
// ns rounds up to 1000.00 without turning into seconds.
TEST(DurationText, LargestUnitTwoDecimalsRoundedHalfUp) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0.00ns"},
      {999, "999.00ns"},
      {1'000, "1.00\u00b5s"},
      {12'345, "12.35\u00b5s"},
      {12'344, "12.34\u00b5s"},
      {845'330'000, "845.33ms"},
      {1'500'000, "1.50ms"},
      {999'995'000, "1000.00ms"},  // the carry stays in the unit
      {1'000'000'000, "1.00s"},
      {1'274'999'999, "1.27s"},
      {1'275'000'000, "1.28s"},
      {3'600'000'000'000, "3600.00s"},
  };
  for (const auto& [ns, text] : cases) EXPECT_EQ(duration_text(nanoseconds(ns)), text) << ns;
}

}  // namespace
}  // namespace kestry::app
