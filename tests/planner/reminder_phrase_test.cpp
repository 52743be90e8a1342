// The phrase of a reminder's time, its announced key and the day-long memory of announcements.
#include "planner/reminder_phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::planner {
namespace {

// Built from wall-clock fields alone, with seconds at zero, so these tests pin no time zone.
db::LocalMoment at(int64_t year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
  return db::local_moment({year, month, day, hour, minute, 0, 0});
}

TEST(FormatReminderWhen, NamesTheDayAndShowsTheTimeWhenTheTextHasOne) {
  const db::LocalMoment now = at(2025, 3, 1, 8, 0);
  struct Case {
    std::string time;
    std::optional<std::string> date;
    std::string phrase;
  };
  // Columns are the time text, the date text and the phrase, seen from 08:00 on 1 March. Hour 0
  // becomes 12 AM and hour 12 stays 12 PM. Days other than today and tomorrow get month and day
  // without a year. When neither text can be read, the one that is not empty is returned as
  // written, as with "someday".
  const std::vector<Case> cases = {
      {"14:30", "2025-03-01", "Today at 2:30 PM"},
      {"00:15", "2025-03-02", "Tomorrow at 12:15 AM"},
      {"12:00", "2025-03-01", "Today at 12:00 PM"},
      {"9:05", "2025-03-01", "Today at 9:05 AM"},
      {"2025-12-25T08:00:00", std::nullopt, "Dec 25 at 8:00 AM"},
      {"2025-02-28T23:59:00", std::nullopt, "Feb 28 at 11:59 PM"},
      {"2:30 PM", "2025-03-01", "Today at 2:30 PM"},
      // A bare date shows no time, whatever its moment.
      {"2025-03-01", "2025-03-01", "Today"},
      {"2025-03-02", "2025-03-02", "Tomorrow"},
      {"2025-04-01", std::nullopt, "Apr 1"},
      // A time of day without a date is read on today's date.
      {"10:00", std::nullopt, "Today at 10:00 AM"},
      {"10:00", "", "Today at 10:00 AM"},
      // The time does not read with the date: the date alone.
      {"soon", "2025-03-02", "Tomorrow"},
      {"soon", "2025-03-02T10:00", "Tomorrow at 10:00 AM"},
      {"soon", std::nullopt, "soon"},
      {"", "someday", "someday"},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_reminder_when(c.time, c.date, now), c.phrase) << c.time;
  // The wording follows the current moment: a day later the same date is no longer "Today", and
  // yesterday has no word of its own.
  EXPECT_EQ(format_reminder_when("2025-03-01", "2025-03-01", at(2025, 3, 2, 8, 0)), "Mar 1");
}

TEST(AnnouncedReminders, KeysCarryTheDayAndADayOldKeyIsDropped) {
  const db::Reminder event{"e1", "event", "Stand-up", "10:00", "2025-03-01", 15, std::nullopt};
  const db::Reminder task{"t1", "task", "Pay", "2025-03-01", std::nullopt, 15, "P"};
  // The key joins id, date, time and the current day with colons; lead time and page play no part.
  // A missing date leaves an empty field, hence the two colons in the task's key. The day at the
  // end lets an item be announced again on the next day.
  EXPECT_EQ(announced_key(event, "2025-03-01"), "e1:2025-03-01:10:00:2025-03-01");
  EXPECT_EQ(announced_key(task, "2025-03-02"), "t1::2025-03-01:2025-03-02");

  // Measured from 87400, "old" is exactly 86400 seconds old and is dropped, while "young" at 86399
  // stays. The limit itself therefore counts as expired.
  AnnouncedReminders announced{{"old", 1000}, {"young", 1001}, {"new", 87400}};
  prune_announced_reminders(announced, 87400);
  EXPECT_EQ(announced, (AnnouncedReminders{{"young", 1001}, {"new", 87400}}));
}

TEST(NotificationBody, NamesTheTypeAndUsesTodayForATaskWithoutDate) {
  const db::LocalMoment now = at(2025, 3, 1, 8, 50);
  EXPECT_EQ(notification_body({"e", "event", "x", "10:00", "2025-03-01", 0, {}}, now),
            "EVENT \u2022 Today at 10:00 AM");
  // The task's time is a bare date, so the body names the day and shows no hour.
  EXPECT_EQ(notification_body({"t", "task", "x", "2025-03-01", std::nullopt, 15, {}}, now),
            "TASK \u2022 Today");
}

}  // namespace
}  // namespace kestry::planner
