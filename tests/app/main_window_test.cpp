/*
 * Drives the main window's event handling with a fake window, a recording shell and captured
 * timers. Events change the efficiency mode, persist the vault or start the shut-down, and the
 * tests read the result from the fakes. The shell's exit throws instead of ending the process, so
 * a shut-down shows up as an exception.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_process_tree.h"
#include "support/throwing_exit.h"

namespace kestry::app {
namespace {

using platform::fake::FakeWindow;
using platform::fake::RecordingShell;

// Counts the calls made on window destruction; the shut-down hook does nothing, so persistence at
// shut-down cannot be mistaken for it.
class CountingVault : public VaultPersistence {
 public:
  int destroys = 0;
  void at_shutdown() override {}
  void at_window_destroyed() override { ++destroys; }
};

class MainWindowTest : public ::testing::Test {
 protected:
  // The second label starts with the first, which exposes a check that matches only a prefix.
  RecordingShell shell{{"main", "mainx"}};
  std::shared_ptr<FakeWindow> main = shell.fake_window("main");
  std::atomic<int> exits{0};
  platform::fake::FakeProcessTree tree;
  platform::fake::RecordingThrottler throttler;
  EfficiencyMode efficiency{tree, throttler};
  CountingVault vault;
  AppShutdown shutdown{shell, vault};
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;
  // The scheduled task is kept with its delay and not run, so a test can inspect the five seconds
  // and fire the task by hand.
  MainWindowEvents events{shell, efficiency, shutdown,
                          [this](std::chrono::milliseconds delay, std::function<void()> task) {
                            later.emplace_back(delay, std::move(task));
                          }};

  void SetUp() override { test::throw_on_exit(shell, &exits); }
  void send(WindowEventKind kind, platform::Window& window) { events.handle(window, {kind}); }
};

// The minimised flag counts when a resize or a loss of focus arrives; gaining focus ends the mode
// even though the fake window is still marked minimised.
TEST_F(MainWindowTest, MinimisingSwitchesEfficiencyModeOnAndFocusSwitchesItOff) {
  main->set_minimized(true);
  send(WindowEventKind::resized, *main);
  EXPECT_TRUE(efficiency.enabled());
  main->set_minimized(false);
  send(WindowEventKind::resized, *main);
  EXPECT_FALSE(efficiency.enabled());

  main->set_minimized(true);
  send(WindowEventKind::focus_lost, *main);
  EXPECT_TRUE(efficiency.enabled());
  send(WindowEventKind::focus_gained, *main);
  EXPECT_FALSE(efficiency.enabled());

  main->set_minimized(false);
  send(WindowEventKind::focus_lost, *main);  // in the background but visible: no change
  EXPECT_FALSE(efficiency.enabled());
}

TEST_F(MainWindowTest, CloseRequestTellsThePageAndShutsDownAfterTheGrace) {
  send(WindowEventKind::close_requested, *main);
  send(WindowEventKind::close_requested, *main);  // one pending shut-down only
  ASSERT_EQ(shell.events().size(), 1u);
  EXPECT_EQ(shell.events()[0].name, "kestry-close-requested");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].first, std::chrono::milliseconds(5000));
  EXPECT_FALSE(shutdown.started());
  EXPECT_THROW(later[0].second(), test::ShellExited);
  EXPECT_TRUE(shutdown.started());
}

// The fallback stays scheduled when the page closes first, so it must find the shut-down done and
// leave the exit count at 1.
TEST_F(MainWindowTest, ThePageClosingFirstLeavesTheFallbackNothingToDo) {
  send(WindowEventKind::close_requested, *main);
  EXPECT_THROW(close_app(shutdown), test::ShellExited);
  later[0].second();  // returns: the shut-down already ran
  EXPECT_EQ(exits, 1);
}

// The first event is counted; once the shut-down has started, the same event must leave the count
// at 1.
TEST_F(MainWindowTest, DestroyedPersistsOnlyOutsideAShutdown) {
  send(WindowEventKind::destroyed, *main);
  EXPECT_EQ(vault.destroys, 1);
  EXPECT_THROW(shutdown.run(), test::ShellExited);
  send(WindowEventKind::destroyed, *main);
  EXPECT_EQ(vault.destroys, 1);
}

TEST_F(MainWindowTest, ThemeChangeIsAnnouncedForAnyWindowOtherEventsOnlyForMain) {
  auto other = shell.fake_window("mainx");
  events.handle(*other, {WindowEventKind::theme_changed, platform::Theme::dark});
  ASSERT_EQ(shell.events().size(), 1u);
  EXPECT_EQ(shell.events()[0].name, "kestry-theme-changed");
  EXPECT_EQ(shell.events()[0].payload, Json("dark"));

  other->set_minimized(true);
  send(WindowEventKind::resized, *other);
  send(WindowEventKind::close_requested, *other);
  EXPECT_FALSE(efficiency.enabled());
  EXPECT_TRUE(later.empty());
}

// The list grows across both calls. The first restores the window, so the second skips unminimize
// and adds just show and set_focus.
TEST_F(MainWindowTest, FocusMainWindowUnminimisesShowsAndFocuses) {
  main->set_minimized(true);
  focus_main_window(shell);
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  focus_main_window(shell);
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"unminimize", "show", "set_focus",
                                                          "show", "set_focus"}));
}

TEST_F(MainWindowTest, SetWindowTitle) {
  ASSERT_TRUE(set_window_title(shell, "Notes \u2014 Kestry"));
  EXPECT_EQ(main->title(), "Notes \u2014 Kestry");
  // A shell without windows has no main window to title, so the command returns an error.
  RecordingShell empty(std::vector<std::string>{});
  EXPECT_FALSE(set_window_title(empty, "x"));
}

}  // namespace
}  // namespace kestry::app
