// The moments of reminders: stored date and time texts read as local wall-clock values (they
// carry no zone), the present moment in its two views, and the end of the local day.
//
//   parse_reminder_datetime("2:30 PM", "2025-03-01")   -> 2025-03-01 14:30:00
//   parse_reminder_datetime("2025-03-01", "2024-01-01") -> 2025-03-01 09:00:00
//   parse_reminder_datetime("2025-03-01T10:00:00+05:00", {}) -> 2025-03-01 10:00:00
//
// The local views follow the process's time zone (TZ), read when the clock is read.
//
// Thread-safety: pure functions; `read_clock` and `end_of_local_day` call localtime_r/mktime.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::db {

// A wall-clock date and time: seconds since 1970-01-01 00:00:00 of the same wall clock.
struct LocalMoment {
  int64_t seconds = 0;
  uint32_t nanos = 0;
  auto operator<=>(const LocalMoment&) const = default;
};

struct CivilTime {
  int64_t year = 1970;
  unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
  uint32_t nanos = 0;
};

LocalMoment local_moment(const CivilTime& civil);
CivilTime civil_time(const LocalMoment& moment);
// `moment` moved by `seconds`; nothing when the sum leaves the 64-bit range.
std::optional<LocalMoment> shifted(const LocalMoment& moment, int64_t seconds);
// "%Y-%m-%d", the year with at least four digits.
std::string local_date_text(const LocalMoment& moment);

// One reading of the clock in both views a collection measures against.
struct ClockReading {
  LocalMoment local;     // due windows
  int64_t unix_seconds;  // mutes
};
ClockReading read_clock(std::chrono::system_clock::time_point now);

// Unix seconds of 23:59:59 of the local day of `now`; when that wall-clock time does not exist
// or happens twice (a daylight-saving change), `now` plus one day.
int64_t end_of_local_day(std::chrono::system_clock::time_point now);

// The stored moment of `text`, combined with the date `date` where the text is a time of day;
// nothing when no accepted form reads the whole text.
std::optional<LocalMoment> parse_reminder_datetime(std::string_view text,
                                                   std::optional<std::string_view> date);

// The moment of `text` read by one pattern of the forms above (it must hold a date and a time).
std::optional<LocalMoment> read_local_moment(std::string_view text, std::string_view pattern);

}  // namespace kestry::db
