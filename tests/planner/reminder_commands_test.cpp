// Due reminders at chosen moments in two time zones (the collection with a fixed clock), and
// the commands that list them and silence an item for good or for the day.
#include "planner/reminder_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/reminder_rows.h"
#include "support/pinned_zone.h"
#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using Rows = std::vector<std::string>;
// One zone lies west of UTC and the other east of it with a half-hour offset, so a mix-up of UTC
// and local time would move the expected moments.
constexpr const char* kZones[] = {"America/New_York", "Asia/Kolkata"};

class Reminders : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("plans");
  }
  // A fatal assertion here leaves only this helper, not the calling test, so a failed statement is
  // reported but the test goes on with the data it has.
  void sql(const std::string& statement) {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(statement)) << statement;
  }
  // The ids due at the local wall-clock time, in the order of the collection.
  Rows due_at(int month, int day, int hour, int minute, int second) {
    const auto instant = test::local_instant(2025, month, day, hour, minute, second);
    auto due = db::collect_due_reminders(root_.string(), db::read_clock(instant));
    EXPECT_TRUE(due) << due.message();
    Rows ids;
    if (due)
      for (const auto& r : *due) ids.push_back(r.id);
    // Sorted by id, so the expected lists are alphabetical and say nothing about events coming
    // before tasks; the command test below checks that order.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::string dismissed(const std::string& table, const std::string& id) {
    // A table name cannot be bound as a parameter, so it is joined into the text while the id is
    // bound. The cast lets the mark be compared as a string, and [0] needs the row to exist.
    return rows(root_,
                "SELECT CAST(notification_dismissed AS TEXT) FROM " + table + " WHERE id = ?",
                {id})[0];
  }
  // The application's clock at a local wall-clock time (to the millisecond).
  void stand_at(int year, int month, int day, int hour, int minute) {
    // The offset is the distance from the real time to the target, so the clock is moved and not
    // stopped. Tests using it should pick a moment well inside a reminder's window.
    const auto target = test::local_instant(year, month, day, hour, minute, 0);
    h_.fakes.clock.set_offset_ms(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     target - std::chrono::system_clock::now())
                                     .count());
  }
  std::filesystem::path root_;
};

// Each boundary is checked at the second it opens or closes and, for most, one second outside.
// "lead15" starts at 10:00 and is due from 09:45:00 to 12:00:00, two hours after its start and
// past its stored end of 11:00. "nolead" is over after 15:00:00. Its "Z" has no effect: 13:00 is
// taken as local time in both zones.
TEST_F(Reminders, EachItemIsDueInItsWindowWithBothEndsIncluded) {
  // Some rows must never show up: "bare" has a time but no date, "soon" has no readable time,
  // "off" has notifications switched off and "done" is finished. "due" carries only a due_date and
  // behaves exactly like "dated".
  sql("INSERT INTO events (id, title, date, start_time, end_time, notifications, "
      "notification_lead_time) VALUES ('lead15', 't', '2025-03-01', '10:00', '11:00', 1, 15), "
      "('nolead', 't', '2025-03-01', '2025-03-01T13:00:00Z', 'x', 1, NULL), "
      "('pm', 't', '2025-03-01', '2:30 PM', 'x', 1, 0), "
      "('bare', 't', NULL, '10:00', 'x', 1, 0), ('soon', 't', NULL, 'soon', 'x', 1, 0), "
      "('off', 't', '2025-03-01', '10:00', 'x', 0, 0);"
      "INSERT INTO tasks (id, title, deadline, notification_time, notifications, status) VALUES "
      "('dated', 't', '2025-03-01', NULL, 1, 'To Do'), "
      "('timed', 't', '2025-03-01T17:00', '08:30', 1, 'To Do'), "
      "('evening', 't', '2025-03-02T18:00', '7:15 PM', 1, 'To Do'), "
      "('done', 't', '2025-03-01', NULL, 1, 'Done');"
      "INSERT INTO tasks (id, title, due_date, notifications) VALUES ('due', 't', '2025-03-01', "
      "1)");
  struct Case {
    int month, day, hour, minute, second;
    Rows due;
  };
  // "dated" has no time of its own; it is due at 08:45:00 and until 09:00:00 the next day, which
  // fits a default of 09:00 with a lead of 15 minutes. "timed" uses its 08:30 and not the 17:00 of
  // its deadline: due from 08:15:00 and still at 08:30:00 the next day. "evening" at 7:15 PM is
  // due by 19:00:00.
  const std::vector<Case> cases = {
      {3, 1, 8, 14, 59, {}},
      {3, 1, 8, 15, 0, {"timed"}},
      {3, 1, 8, 45, 0, {"dated", "due", "timed"}},
      {3, 1, 9, 44, 59, {"dated", "due", "timed"}},
      {3, 1, 9, 45, 0, {"dated", "due", "lead15", "timed"}},
      {3, 1, 12, 0, 0, {"dated", "due", "lead15", "timed"}},
      {3, 1, 12, 0, 1, {"dated", "due", "timed"}},
      {3, 1, 14, 30, 0, {"dated", "due", "nolead", "pm", "timed"}},
      {3, 1, 15, 0, 0, {"dated", "due", "nolead", "pm", "timed"}},
      {3, 1, 15, 0, 1, {"dated", "due", "pm", "timed"}},
      {3, 2, 8, 30, 0, {"dated", "due", "timed"}},
      {3, 2, 9, 0, 0, {"dated", "due"}},
      {3, 2, 9, 0, 1, {}},
      {3, 2, 19, 0, 0, {"evening"}},
  };
  // The rows were inserted once, before the loop. The same stored texts must give the same
  // wall-clock windows in both zones.
  for (const char* zone : kZones) {
    test::PinnedZone pinned(zone);
    for (const auto& c : cases)
      EXPECT_EQ(due_at(c.month, c.day, c.hour, c.minute, c.second), c.due)
          << zone << " " << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST_F(Reminders, TheCommandAnswersEventsThenTasksWithTheStoredTexts) {
  test::PinnedZone pinned("Asia/Kolkata");
  // The task is inserted first, so the event leading the answer is not a result of insertion
  // order.
  sql("INSERT INTO tasks (id, title, deadline, notification_time, notifications, page_id) VALUES "
      "('t', 'Pay', '2025-03-01T17:00', '08:30', 1, NULL);"
      "INSERT INTO events (id, title, date, start_time, end_time, notifications, "
      "notification_lead_time) VALUES ('e', 'Stand-up', '2025-03-01', '10:00', 'x', 1, NULL)");
  stand_at(2025, 3, 1, 10, 30);
  // The event's lead time was stored as NULL and is answered as 0; the task's was not named and is
  // answered as 15. The task's "time" is its deadline and not the 08:30 that decides when it is
  // due.
  EXPECT_EQ(dump_json(value("get_pending_notifications")),
            R"([{"id":"e","itemType":"event","title":"Stand-up","time":"10:00",)"
            R"("date":"2025-03-01","leadTime":0,"pageId":null},)"
            R"({"id":"t","itemType":"task","title":"Pay","time":"2025-03-01T17:00",)"
            R"("date":null,"leadTime":15,"pageId":null}])");
}

TEST_F(Reminders, DismissIsForGoodAndAMuteEndsWithTheLocalDay) {
  sql("INSERT INTO events (id, title, date, start_time, end_time, notifications) VALUES "
      "('e', 't', '2025-03-01', '10:00', 'x', 1);"
      "INSERT INTO tasks (id, title, deadline, notifications) VALUES ('t', 't', '2025-03-01', 1)");
  for (const char* zone : kZones) {
    test::PinnedZone pinned(zone);
    // Clears what the previous zone's round left behind: the marks on both rows and the event's
    // changed start time.
    sql("UPDATE events SET notification_dismissed = 0, start_time = '10:00'; UPDATE tasks SET "
        "notification_dismissed = 0");
    stand_at(2025, 3, 1, 10, 30);
    // A mute is stored as the epoch second of 23:59:59 local time, so the expected number differs
    // between the zones.
    const int64_t end_of_day =
        std::chrono::system_clock::to_time_t(test::local_instant(2025, 3, 1, 23, 59, 59));
    EXPECT_EQ(call("mute_notification_for_today", Json{{"itemType", "event"}, {"id", "e"}}),
              "ok null");
    EXPECT_EQ(dismissed("events", "e"), std::to_string(end_of_day)) << zone;
    EXPECT_EQ(call("dismiss_notification", Json{{"itemType", "task"}, {"id", "t"}}), "ok null");
    // At 11:00 the event is inside its window of 10:00 to 12:00 and the task is due as well, so
    // only the mute and the dismissal explain the empty list.
    EXPECT_EQ(due_at(3, 1, 11, 0, 0), Rows{});
    // Collecting before the mute has ended must leave the mark as it is.
    EXPECT_EQ(dismissed("events", "e"), std::to_string(end_of_day)) << zone;
    // The first collection at the mute's end sets it back and answers the item again.
    EXPECT_EQ(due_at(3, 1, 23, 59, 59), Rows{}) << "the event's window is over by then";
    EXPECT_EQ(dismissed("events", "e"), "0") << zone;
    // At 08:00 the next day the task would still be inside its window, so its silence comes from
    // the dismissal.
    EXPECT_EQ(due_at(3, 2, 8, 0, 0), Rows{}) << "the dismissed task stays silent";
    // The new start puts the event's window across the end of the mute. One second before the end
    // it is silent, and at 23:59:59 itself it is due, so the mute's last second is already outside
    // it.
    sql("UPDATE events SET notification_dismissed = " + std::to_string(end_of_day) +
        ", start_time = '2025-03-01T23:00:00'");
    EXPECT_EQ(due_at(3, 1, 23, 59, 58), Rows{}) << zone;
    EXPECT_EQ(due_at(3, 1, 23, 59, 59), Rows{"e"}) << zone;
  }
  EXPECT_EQ(call("dismiss_notification", Json{{"itemType", "Task"}, {"id", "t"}}),
            "error Unknown notification item_type 'Task'");
  EXPECT_EQ(call("mute_notification_for_today", Json{{"itemType", "page"}, {"id", "t"}}),
            "error Unknown notification item_type 'page'");
  // An unknown item type is an error, but an unknown id of a valid type is answered with ok.
  EXPECT_EQ(call("dismiss_notification", Json{{"itemType", "event"}, {"id", "nobody"}}), "ok null");
  // Neither dismissing nor muting may leave an entry in the journal of local operations.
  EXPECT_TRUE(db::journaled_local_ops().empty());
}

TEST_F(Reminders, WithoutAWorkspaceTheListIsEmptyAndTheWritersRefuse) {
  std::filesystem::remove_all(root_);
  // The path is still configured here but its directory is gone, which is an error; with no path
  // configured, the list is simply empty.
  EXPECT_EQ(call("get_pending_notifications"),
            "error Workspace directory or .kestry does not exist on disk");
  (void)config::update_app_config([](config::AppConfig& c) { c.workspace_path.reset(); });
  EXPECT_EQ(call("get_pending_notifications"), "ok []");
  EXPECT_EQ(call("dismiss_notification", Json{{"itemType", "task"}, {"id", "t"}}),
            "error No workspace selected");
  EXPECT_EQ(call("mute_notification_for_today", Json{{"itemType", "task"}, {"id", "t"}}),
            "error No workspace selected");
}

}  // namespace
}  // namespace kestry::planner
