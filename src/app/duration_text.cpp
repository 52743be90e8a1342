/*
 * Picks the unit by comparing the nanosecond count with powers of a thousand, then works out the
 * decimals in integer arithmetic.
 */
#include "app/duration_text.h"

#include <cstdint>
#include <cstdio>

namespace kestry::app {

std::string duration_text(std::chrono::nanoseconds elapsed) {
  uint64_t ns = elapsed.count() < 0 ? 0 : static_cast<uint64_t>(elapsed.count());
  uint64_t divisor = 1;
  const char* unit = "ns";
  if (ns >= 1'000'000'000) {
    divisor = 1'000'000'000;
    unit = "s";
  } else if (ns >= 1'000'000) {
    divisor = 1'000'000;
    unit = "ms";
  } else if (ns >= 1'000) {
    divisor = 1'000;
    unit = "\u00b5s";
  }
  uint64_t whole = ns / divisor;
  uint64_t rest = ns % divisor;  // < 1e9, so rest * 100 cannot overflow
  uint64_t hundredths = rest * 100 / divisor;
  uint64_t left_over = rest * 100 % divisor;
  if (left_over * 2 >= divisor && left_over != 0) ++hundredths;
  // 999,999 ns has whole 999 and rest 999 in µs; 99,900 / 1,000 is 99 with 900 left over, which
  // rounds up to 100 and carries to 1000.00µs.
  if (hundredths == 100) {
    ++whole;
    hundredths = 0;
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%llu.%02llu%s", static_cast<unsigned long long>(whole),
                static_cast<unsigned long long>(hundredths), unit);
  return buffer;
}

}  // namespace kestry::app
