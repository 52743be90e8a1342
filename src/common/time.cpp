/*
 * Reads the system clock and gives it as Unix milliseconds, Unix seconds or RFC 3339 text.
 */
#include "common/time.h"

#include <chrono>
#include <cstdio>

namespace kestry {

std::int64_t unix_millis_now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t unix_seconds_now() {
  using namespace std::chrono;
  // `floor` rounds down before 1970 too, where `duration_cast` would round towards zero.
  return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

std::string utc_now_rfc3339() {
  using namespace std::chrono;
  // The clock is read once, so that date, time and fraction belong to the same instant.
  const auto now = time_point_cast<nanoseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(floor<seconds>(now - day));
  int64_t nanos = (now - floor<seconds>(now)).count();
  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()),
                        unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                        int(time.minutes().count()), int(time.seconds().count()));
  std::string out(text, n);
  if (nanos != 0) {
    // The width keeps leading zeros: 120000000 ns becomes 120 with 3 digits, ".120"; 5000 ns
    // becomes 5 with 6 digits, ".000005".
    int digits = 9;
    if (nanos % 1000000 == 0) {
      nanos /= 1000000;
      digits = 3;
    } else if (nanos % 1000 == 0) {
      nanos /= 1000;
      digits = 6;
    }
    n = std::snprintf(text, sizeof text, ".%0*lld", digits, static_cast<long long>(nanos));
    out.append(text, n);
  }
  return out + "+00:00";
}

}  // namespace kestry
