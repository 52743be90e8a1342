// The shell's commands as the front end calls them: through the dispatcher, on the fakes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/app_harness.h"

namespace kestry::app {
namespace {

// Enabling twice takes one process snapshot, because the second call finds the mode already on. An
// argument of the wrong type and a missing one are both refused.
TEST(ShellCommands, EfficiencyModeStartsOffAndRepeatsWalkNothing) {
  test::AppHarness h;
  EXPECT_EQ(*h.call("get_efficiency_mode"), Json(false));
  EXPECT_EQ(*h.call("set_efficiency_mode", {{"enabled", true}}), Json(nullptr));
  EXPECT_EQ(*h.call("set_efficiency_mode", {{"enabled", true}}), Json(nullptr));
  EXPECT_EQ(*h.call("get_efficiency_mode"), Json(true));
  EXPECT_EQ(h.fakes.processes.snapshots_taken, 1);
  EXPECT_FALSE(h.call("set_efficiency_mode", {{"enabled", "yes"}}));
  EXPECT_FALSE(h.call("set_efficiency_mode"));
}

TEST(ShellCommands, StartupMetricsAreNullUntilTheReveal) {
  test::AppHarness h;
  EXPECT_EQ(*h.call("get_startup_metrics"), Json(nullptr));
  EXPECT_EQ(*h.call("close_splashscreen"), Json(nullptr));
  auto metrics = h.call("get_startup_metrics");
  ASSERT_TRUE(metrics);
  // Times are counted from the process start, which is why the start itself reads 0. The splash
  // time varies from run to run, so only its kind is checked.
  EXPECT_EQ((*metrics)["processStartMs"], Json(0));
  EXPECT_TRUE((*metrics)["splashClosedMs"].is_number_unsigned());
  EXPECT_TRUE(h.fakes.shell.fake_window("main")->is_visible());
}

TEST(ShellCommands, ThemeTitleAndCache) {
  test::AppHarness h;
  h.fakes.theme.portal = 2u;
  EXPECT_EQ(*h.call("get_system_theme"), Json("light"));
  h.fakes.theme.portal = std::nullopt;
  EXPECT_EQ(*h.call("get_system_theme"), Json("dark"));

  EXPECT_EQ(*h.call("set_window_title", {{"title", "Inbox"}}), Json(nullptr));
  EXPECT_EQ(h.fakes.shell.fake_window("main")->title(), "Inbox");

  EXPECT_EQ(*h.call("clear_app_cache"), Json(0));
  EXPECT_EQ(h.fakes.web_view.clears, 1);
}

// The command ends the process, so it runs in the child process of a death test. If it returned,
// the child would print the answer and leave with status 3, which cannot be mistaken for the
// expected 0.
TEST(ShellCommandsDeathTest, CloseAppEndsTheProgramWithStatusZeroAndNeverAnswers) {
  EXPECT_EXIT(
      {
        test::AppHarness h;
        auto answer = h.call("close_app");
        std::fprintf(stderr, "answered: %s\n", answer ? "a value" : answer.message().c_str());
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestry::app
