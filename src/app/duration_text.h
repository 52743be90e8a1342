// A duration as people read it: two decimals in the largest of s, ms, µs and ns in which the
// value is at least 1 ("1.27s", "845.33ms", "12.00µs", "0.00ns"). The last decimal is rounded
// half up; a carry stays in the chosen unit ("1000.00ms").
#pragma once

#include <chrono>
#include <string>

namespace kestry::app {

std::string duration_text(std::chrono::nanoseconds elapsed);

}  // namespace kestry::app
