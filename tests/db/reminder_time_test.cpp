// Reading stored reminder times as local wall-clock moments, and the clock's two views, in two
// time zones.
#include "db/reminder_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pinned_zone.h"

namespace kestry::db {
namespace {

// Gives "none" for no moment. A fraction is added only when it is not zero, as a plain count of
// nanoseconds: .25 s prints as .250000000.
std::string text_of(const std::optional<LocalMoment>& m) {
  if (!m) return "none";
  const CivilTime c = civil_time(*m);
  char out[48];
  std::snprintf(out, sizeof out, "%s %02u:%02u:%02u", local_date_text(*m).c_str(), c.hour, c.minute,
                c.second);
  std::string text = out;
  if (c.nanos) text += "." + std::to_string(c.nanos);
  return text;
}

TEST(ParseReminderDatetime, ReadsTheAcceptedFormsAsWallClockTime) {
  struct Case {
    std::string text;
    std::optional<std::string> date;
    std::string expected;
  };
  // A zone suffix is accepted but not applied: 10:00 with +05:00 stays 10:00. With AM or PM the
  // hour is on the 12-hour clock, so 12:30am is 00:30 and 13:00 PM is refused. Days and hours that
  // do not exist, such as 30 February or 24:00, give none and do not roll over.
  const std::vector<Case> cases = {
      {"2025-03-01T10:00:00", std::nullopt, "2025-03-01 10:00:00"},
      {"2025-03-01T10:00:00.25", std::nullopt, "2025-03-01 10:00:00.250000000"},
      {"2025-03-01T10:00", std::nullopt, "2025-03-01 10:00:00"},
      {"2025-03-01 10:00:30", std::nullopt, "2025-03-01 10:00:30"},
      {"2025-03-01 10:00", std::nullopt, "2025-03-01 10:00:00"},
      {"2025-03-01T02:30:00 PM", std::nullopt, "2025-03-01 14:30:00"},
      {"2025-03-01 12:30am", std::nullopt, "2025-03-01 00:30:00"},
      {"2025-03-01T10:00:00Z", std::nullopt, "2025-03-01 10:00:00"},
      {"2025-03-01T10:00Zz", std::nullopt, "2025-03-01 10:00:00"},
      {"2025-03-01T10:00:00+05:00", std::nullopt, "2025-03-01 10:00:00"},
      {"2025-03-01t10:00:00-08:00", std::nullopt, "2025-03-01 10:00:00"},
      {"  2025-03-01T10:00:00 ", "2024-01-01", "2025-03-01 10:00:00"},
      // A bare date is 09:00 and wins over the date context.
      {"2025-03-01", std::nullopt, "2025-03-01 09:00:00"},
      {"2024-05-01", "2025-03-01", "2024-05-01 09:00:00"},
      // A time of day needs the date context.
      {"10:00", std::nullopt, "none"},
      {"10:00", "2025-03-01", "2025-03-01 10:00:00"},
      {"7:15 PM", " 2024-05-01 ", "2024-05-01 19:15:00"},
      {"2:30PM", "2025-03-01", "2025-03-01 14:30:00"},
      {"10:00:15", "2025-03-01", "2025-03-01 10:00:15"},
      {"soon", "2025-03-01", "none"},
      {"", "2025-03-01", "none"},
      {"2025-02-30T10:00:00", std::nullopt, "none"},
      {"2025-03-01T24:00:00", std::nullopt, "none"},
      {"13:00 PM", "2025-03-01", "none"},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> date;
    // The view points into the case's own string, which outlives the call.
    if (c.date) date = *c.date;
    EXPECT_EQ(text_of(parse_reminder_datetime(c.text, date)), c.expected) << c.text;
  }
}

TEST(ReminderClock, ReadsLocalTimeAndUnixSecondsOfOneInstant) {
  // 2025-03-01T12:00:00.5Z
  const auto instant =
      std::chrono::system_clock::time_point(std::chrono::milliseconds(1740830400500));
  struct Case {
    const char* zone;
    std::string local;
    int64_t end_of_day;
  };
  // New York is five hours behind UTC on this day, so 16:59:59 remain after 07:00:00: 1740830400 +
  // 61199 = 1740891599. Kolkata is 5:30 ahead and has 6:29:59 left, or 23399 seconds.
  const std::vector<Case> cases = {
      {"America/New_York", "2025-03-01 07:00:00.500000000", 1740891599},  // 04:59:59Z next day
      {"Asia/Kolkata", "2025-03-01 17:30:00.500000000", 1740853799},      // 18:29:59Z
  };
  for (const auto& c : cases) {
    // Pinned before the clock is read, because the local view depends on the zone in force; each
    // pass pins its own.
    test::PinnedZone zone(c.zone);
    const ClockReading reading = read_clock(instant);
    EXPECT_EQ(text_of(reading.local), c.local) << c.zone;
    // The half second is dropped from the Unix seconds but kept in the local moment.
    EXPECT_EQ(reading.unix_seconds, 1740830400) << c.zone;
    EXPECT_EQ(end_of_local_day(instant), c.end_of_day) << c.zone;
  }
}

TEST(ReminderClock, AMuteOverADaylightSavingChangeLastsOneDay) {
  // 23:59:59 happens twice in Santiago on 2022-04-02 (at 24:00 the clocks go back to 23:00).
  test::PinnedZone zone("America/Santiago");
  // The zone must already be pinned here, since this turns a local time into an instant.
  const auto noon = test::local_instant(2022, 4, 2, 12, 0, 0);
  const int64_t unix_noon = std::chrono::system_clock::to_time_t(noon);
  // The first 23:59:59 is 43,199 seconds after noon and the second 46,799. The result is neither,
  // but a flat 86,400 seconds from the given instant.
  EXPECT_EQ(end_of_local_day(noon), unix_noon + 86400);
}

}  // namespace
}  // namespace kestry::db
