// Counts the bytes the test binary holds through operator new, so that a test can see the
// most a piece of work held at once. Allocations by C libraries (malloc directly) are not
// counted.
//
//   test::reset_allocation_peak();
//   work();
//   EXPECT_LT(test::allocation_peak() - before, budget);
//
// Thread-safety: the counters are atomic; every thread's allocations count.
#pragma once

#include <cstdint>

namespace kestry::test {

int64_t allocated_now();
// The most held at once since the last reset.
int64_t allocation_peak();
void reset_allocation_peak();

}  // namespace kestry::test
