#include "app/main_window.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_process_tree.h"
#include "support/recording_shell.h"

namespace kestry::app {
namespace {

using test::RecordingShell;
using test::RecordingWindow;

class CountingVault : public VaultPersistence {
 public:
  int destroys = 0;
  void at_shutdown() override {}
  void at_window_destroyed() override { ++destroys; }
};

class MainWindowTest : public ::testing::Test {
 protected:
  RecordingShell shell;
  std::shared_ptr<RecordingWindow> main = shell.add_window("main");
  platform::fake::FakeProcessTree tree;
  platform::fake::RecordingThrottler throttler;
  EfficiencyMode efficiency{tree, throttler};
  CountingVault vault;
  AppShutdown shutdown{shell, vault};
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;
  MainWindowEvents events{shell, efficiency, shutdown,
                          [this](std::chrono::milliseconds delay, std::function<void()> task) {
                            later.emplace_back(delay, std::move(task));
                          }};

  void send(WindowEventKind kind, platform::Window& window) { events.handle(window, {kind}); }
};

TEST_F(MainWindowTest, MinimisingSwitchesEfficiencyModeOnAndFocusSwitchesItOff) {
  main->minimized = true;
  send(WindowEventKind::resized, *main);
  EXPECT_TRUE(efficiency.enabled());
  main->minimized = false;
  send(WindowEventKind::resized, *main);
  EXPECT_FALSE(efficiency.enabled());

  main->minimized = true;
  send(WindowEventKind::focus_lost, *main);
  EXPECT_TRUE(efficiency.enabled());
  send(WindowEventKind::focus_gained, *main);
  EXPECT_FALSE(efficiency.enabled());

  main->minimized = false;
  send(WindowEventKind::focus_lost, *main);  // in the background but visible: no change
  EXPECT_FALSE(efficiency.enabled());
}

TEST_F(MainWindowTest, CloseRequestTellsThePageAndShutsDownAfterTheGrace) {
  send(WindowEventKind::close_requested, *main);
  send(WindowEventKind::close_requested, *main);  // one pending shut-down only
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].first, "kestry-close-requested");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].first, std::chrono::milliseconds(5000));
  EXPECT_FALSE(shutdown.started());
  EXPECT_THROW(later[0].second(), test::ShellExited);
  EXPECT_TRUE(shutdown.started());
}

TEST_F(MainWindowTest, ThePageClosingFirstLeavesTheFallbackNothingToDo) {
  send(WindowEventKind::close_requested, *main);
  EXPECT_THROW(close_app(shutdown), test::ShellExited);
  later[0].second();  // returns: the shut-down already ran
  EXPECT_EQ(shell.exits, 1);
}

TEST_F(MainWindowTest, DestroyedPersistsOnlyOutsideAShutdown) {
  send(WindowEventKind::destroyed, *main);
  EXPECT_EQ(vault.destroys, 1);
  EXPECT_THROW(shutdown.run(), test::ShellExited);
  send(WindowEventKind::destroyed, *main);
  EXPECT_EQ(vault.destroys, 1);
}

TEST_F(MainWindowTest, ThemeChangeIsAnnouncedForAnyWindowOtherEventsOnlyForMain) {
  auto other = shell.add_window("mainx");
  events.handle(*other, {WindowEventKind::theme_changed, platform::Theme::dark});
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0], (std::pair<std::string, Json>{"kestry-theme-changed", "dark"}));

  other->minimized = true;
  send(WindowEventKind::resized, *other);
  send(WindowEventKind::close_requested, *other);
  EXPECT_FALSE(efficiency.enabled());
  EXPECT_TRUE(later.empty());
}

TEST_F(MainWindowTest, FocusMainWindowUnminimisesShowsAndFocuses) {
  main->minimized = true;
  focus_main_window(shell);
  EXPECT_EQ(main->calls, (std::vector<std::string>{"unminimize", "show", "focus"}));
  main->calls.clear();
  focus_main_window(shell);
  EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "focus"}));
}

TEST_F(MainWindowTest, SetWindowTitle) {
  ASSERT_TRUE(set_window_title(shell, "Notes \u2014 Kestry"));
  EXPECT_EQ(main->title, "Notes \u2014 Kestry");
  RecordingShell empty;
  EXPECT_FALSE(set_window_title(empty, "x"));
}

}  // namespace
}  // namespace kestry::app
