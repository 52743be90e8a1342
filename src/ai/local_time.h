// The assistant's "now": an instant and the zone it is read in, passed to everything that
// writes or compares local dates, so tests can stand anywhere in time and space.
//
// Local times that fall twice (clocks going back) take the earlier instant; local times that do
// not exist (clocks going forward) are refused.
//
// Thread-safety: pure functions; `local_zone` reads the environment and the zone database,
// which the date library loads once behind its own lock.
#pragma once

#include <date/date.h>
#include <date/tz.h>

#include <chrono>
#include <optional>
#include <string>

namespace kestry::ai {

using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

struct Now {
  Instant instant;
  const date::time_zone* zone = nullptr;
};

// The zone named by TZ (a leading ":" allowed) when the database knows it, else the system's
// zone, else UTC.
const date::time_zone* local_zone();

// The system clock in `local_zone`.
Now current_now();

// The local calendar date of an instant.
date::year_month_day local_date(Instant instant, const date::time_zone* zone);

// The instant of a local date and time, or nothing inside a gap.
std::optional<Instant> instant_of_local(date::local_time<std::chrono::nanoseconds> local,
                                        const date::time_zone* zone);

// "Current Local Time: 2025-03-01 14:05 (Saturday, UTC+01:00)".
std::string current_time_line(const Now& now);

}  // namespace kestry::ai
