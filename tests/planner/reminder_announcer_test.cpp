// One pass of the reminder loop over the fakes: which reminders are announced, where, and how
// often.
#include "planner/reminder_announcer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/recording_notifier.h"
#include "support/pinned_zone.h"
#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using platform::fake::RecordingNotifier;

// A notification is held back only when the first two flags are known to be true and the third is
// not known to be true. An unknown value in either of the first two lets it through, so a window
// that cannot be asked never silences a reminder.
TEST(ShowsSystemNotification, OnlyAWatchedWindowHoldsItBack) {
  struct Case {
    platform::WindowState state;
    bool shown;
  };
  const std::vector<Case> cases = {
      {{true, true, false}, false},        {{true, true, true}, true},
      {{false, true, false}, true},        {{true, false, false}, true},
      {{std::nullopt, true, false}, true}, {{true, std::nullopt, false}, true},
      {{true, true, std::nullopt}, false}, {{}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(shows_system_notification(c.state), c.shown);
}

class Announcer : public test::WorkspaceCommands {
 protected:
  // Both rows are due at the fixture's 10:30: the event started at 10:00 and its end "x" is no
  // time, and the task's deadline is that same day. Each pass over fresh memory therefore finds
  // exactly two reminders.
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("plans");
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(
        "INSERT INTO events (id, title, date, start_time, end_time, notifications) VALUES "
        "('e', 'Stand-up', '2025-03-01', '10:00', 'x', 1);"
        "INSERT INTO tasks (id, title, deadline, notifications) VALUES ('t', 'Pay', "
        "'2025-03-01', 1)"));
  }
  // Keeps only the reminder events, since the shell's record may hold events of other names as
  // well.
  std::vector<std::string> reminder_events() {
    std::vector<std::string> ids;
    for (const auto& e : events())
      if (e.name == kReminderEvent) ids.push_back(e.payload["id"]);
    return ids;
  }

  // Must stay declared before clock_: members are initialised in declaration order, and the local
  // time given to clock_ is to be read in the pinned zone.
  test::PinnedZone zone_{"Europe/Berlin"};
  test::FixedClock clock_{test::local_instant(2025, 3, 1, 10, 30, 0)};
  RecordingNotifier notifier_;
  std::filesystem::path root_;
};

TEST_F(Announcer, TheEventIsAlwaysSentAndTheNotificationUnlessTheWindowIsWatched) {
  auto window = h_.fakes.shell.fake_window("main");
  struct Case {
    const char* name;
    bool visible, focused, minimized;
    bool notified;
  };
  const std::vector<Case> cases = {
      {"watched", true, true, false, false},
      {"minimised", true, true, true, true},
      {"another application focused", true, false, false, true},
      {"hidden", false, false, false, true},
  };
  for (const auto& c : cases) {
    // Every case starts from a hidden window, so that the visibility left by the previous case
    // does not carry over.
    window->hide();
    if (c.visible) window->show();
    if (c.focused) window->set_focus();
    window->set_minimized(c.minimized);
    // The notifier and the shell keep their records across the cases, so each case compares growth
    // and not totals.
    const size_t shown_before = notifier_.shown().size();
    const size_t sent_before = reminder_events().size();
    // A new announcer for each case starts with no remembered keys; a shared one would have
    // announced both reminders in the first case and stayed silent afterwards.
    ReminderAnnouncer announcer(h_.fakes.shell, notifier_, clock_);
    announcer.run_pass();
    EXPECT_EQ(reminder_events().size() - sent_before, 2u) << c.name;
    EXPECT_EQ(notifier_.shown().size() - shown_before, c.notified ? 2u : 0u) << c.name;
  }
  // These two come from the last case, "hidden". The event is shown before the task, so the task
  // is the last entry.
  EXPECT_EQ(notifier_.shown().back(), (RecordingNotifier::Shown{"Pay", "TASK \u2022 Today"}));
  EXPECT_EQ(notifier_.shown()[notifier_.shown().size() - 2],
            (RecordingNotifier::Shown{"Stand-up", "EVENT \u2022 Today at 10:00 AM"}));
  // For a task, "time" carries the deadline text and "date" is null. The insert named no lead
  // time, yet the payload has 15.
  EXPECT_EQ(dump_json(events().back().payload),
            R"({"id":"t","itemType":"task","title":"Pay","time":"2025-03-01","date":null,)"
            R"("leadTime":15,"pageId":null})");
}

TEST_F(Announcer, AReminderIsAnnouncedOncePerDayEvenWhenItsNotificationFailed) {
  // With no window at all nothing is known about its state, so both notifications are attempted,
  // and they fail because of the next line.
  platform::fake::RecordingShell no_windows(std::vector<std::string>{});
  notifier_.set_failing(true);
  ReminderAnnouncer announcer(no_windows, notifier_, clock_);
  announcer.run_pass();
  clock_.set(test::local_instant(2025, 3, 1, 10, 30, 20));
  // Twenty seconds later the same two keys are already remembered, so neither the events nor the
  // failed notifications are repeated.
  announcer.run_pass();
  EXPECT_EQ(notifier_.shown().size(), 2u);
  EXPECT_EQ(no_windows.events().size(), 2u);

  // After local midnight the task is still due and gets a new key; the event's time is over.
  clock_.set(test::local_instant(2025, 3, 2, 0, 0, 10));
  announcer.run_pass();
  ASSERT_EQ(no_windows.events().size(), 3u);
  EXPECT_EQ(no_windows.events().back().payload["id"], "t");
  // Two keys from the first day and one new one: the old keys are only about thirteen and a half
  // hours old, too young to be pruned.
  EXPECT_EQ(announcer.announced().size(), 3u);
  EXPECT_TRUE(announcer.announced().contains("t::2025-03-01:2025-03-02"));
}

TEST_F(Announcer, WithoutAWorkspaceAPassSendsNothing) {
  (void)config::update_app_config([](config::AppConfig& c) { c.workspace_path.reset(); });
  ReminderAnnouncer announcer(h_.fakes.shell, notifier_, clock_);
  // This pass has no workspace path at all, while the second one has a path whose directory was
  // removed. Both must end quietly without sending anything.
  announcer.run_pass();
  std::filesystem::remove_all(root_);
  (void)config::update_app_config([&](config::AppConfig& c) { c.workspace_path = root_.string(); });
  announcer.run_pass();
  EXPECT_EQ(reminder_events(), std::vector<std::string>{});
  EXPECT_TRUE(notifier_.shown().empty());
}

}  // namespace
}  // namespace kestry::planner
