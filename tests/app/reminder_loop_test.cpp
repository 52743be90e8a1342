// The reminder loop on the application's runtime: a pass at once, and an end within the
// current wait once the shut-down token is cancelled.
#include "app/reminder_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/fake/recording_notifier.h"
#include "support/workspace_commands.h"

namespace kestry::app {
namespace {

using namespace std::chrono_literals;

class ReminderLoop : public test::WorkspaceCommands {
 protected:
  size_t reminders_sent() {
    size_t n = 0;
    for (const auto& e : events()) n += e.name == "in-app-notification";
    return n;
  }
  platform::fake::RecordingNotifier notifier_;
};

TEST_F(ReminderLoop, AnnouncesAtOnceAndEndsInTheMiddleOfAPeriod) {
  const auto root = make_workspace("plans");
  {
    auto conn = db::open_workspace_db(root.string());
    ASSERT_TRUE(conn);
    // Due now in any time zone: a day-long window around the present moment.
    ASSERT_TRUE(
        conn->execute("INSERT INTO tasks (id, title, deadline, notifications) VALUES ('t', 'Pay', "
                      "strftime('%Y-%m-%dT%H:%M', 'now', 'localtime'), 1)"));
  }
  auto token = std::make_shared<ShutdownToken>();
  auto ended = start_reminder_loop(h_.app.handle(), notifier_, token);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (reminders_sent() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(reminders_sent(), 1u);
  EXPECT_EQ(notifier_.shown().size(), 1u) << "the fake main window starts hidden";

  const auto cancelled_at = std::chrono::steady_clock::now();
  token->cancel();
  ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 2s);
  EXPECT_EQ(reminders_sent(), 1u);
}

}  // namespace
}  // namespace kestry::app
