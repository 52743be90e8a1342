/*
 * Checks start-up from setup to the reveal of the main window. setup_app hands its work to
 * callbacks: a delayed fallback that reveals the window, and a task that opens the configured
 * workspace and starts both background loops. The harness only collects these, so each test
 * decides when, and whether, they run. The splash-screen tests cover the normal reveal and the
 * time measurement stored with it.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "app/startup_metrics.h"
#include "config/config_store.h"
#include "db/schema_once.h"
#include "db/workspace_location.h"
#include "support/temp_dir.h"
#include "support/throwing_exit.h"

namespace kestry::app {
namespace {

using platform::fake::RecordingShell;

// Holds all that a SetupContext refers to. The shut-down is built from the shell and the vault, so
// both must be declared before it.
struct Harness {
  explicit Harness(const std::vector<std::string>& windows = {"main"}) : shell(windows) {
    test::throw_on_exit(shell);
  }
  RecordingShell shell;
  NoVaultPersistence vault;
  AppShutdown shutdown{shell, vault};
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;
  std::vector<std::function<void()>> spawned;
  int monitors = 0;
  int reminders = 0;

  // The callbacks capture this harness, so it must stay alive and in place as long as the context
  // or a collected task is used.
  SetupContext context() {
    return SetupContext{shell, shutdown,
                        [this](std::chrono::milliseconds delay, std::function<void()> task) {
                          later.emplace_back(delay, std::move(task));
                        },
                        [this](std::function<void()> task) { spawned.push_back(std::move(task)); },
                        BackgroundLoops{[this](std::shared_ptr<ShutdownToken>) { ++monitors; },
                                        [this](std::shared_ptr<ShutdownToken>) { ++reminders; }}};
  }
};

TEST(CloseSplashscreen, PrintsTheLineStoresTheMetricsAndReveals) {
  EXPECT_FALSE(startup_metrics().has_value());
  // The later measurement counts from this moment, so the 30 ms sleep that follows sets a lower
  // bound for it.
  record_process_start();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));

  RecordingShell shell;
  auto main = shell.fake_window("main");
  std::ostringstream out;
  auto answer = close_splashscreen(shell, out);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->is_null());

  std::smatch m;
  // The match results point into this string, so it must be a named object that lives as long as
  // they are read.
  std::string text = out.str();
  const std::regex line(R"(\[Cold Startup Profile\] Process start to workspace reveal: )"
                        R"((\d+)ms \(\d+\.\d\d(ms|s)\)\n)");
  ASSERT_TRUE(std::regex_match(text, m, line)) << text;
  auto metrics = startup_metrics();
  ASSERT_TRUE(metrics.has_value());
  EXPECT_EQ(std::to_string(metrics->splash_closed_ms), m[1].str());
  EXPECT_GE(metrics->splash_closed_ms, 30u);
  EXPECT_EQ(to_json(*metrics).dump(),
            "{\"processStartMs\":0,\"splashClosedMs\":" + m[1].str() + "}");

  // A second call: shown once, focused twice, the later measurement kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(close_splashscreen(shell, out));
  // Each call marks the page as ready and focuses the window. "show" occurs once because the
  // second call finds it already visible.
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"mark_ui_ready", "show", "set_focus",
                                                          "mark_ui_ready", "set_focus"}));
  EXPECT_GT(startup_metrics()->splash_closed_ms, metrics->splash_closed_ms);
}

TEST(CloseSplashscreen, WithoutAMainWindowItStillAnswers) {
  RecordingShell shell(std::vector<std::string>{});
  std::ostringstream out;
  EXPECT_TRUE(close_splashscreen(shell, out));
  EXPECT_FALSE(out.str().empty());
}

// Nothing touches the window until the delayed task runs. The test calls that task itself and so
// needs no real two-second wait.
TEST(SetupApp, RevealFallbackShowsAndFocusesAfterTwoSeconds) {
  Harness h;
  auto main = h.shell.fake_window("main");
  auto ctx = h.context();
  auto token = setup_app(ctx);
  ASSERT_EQ(h.later.size(), 1u);
  EXPECT_EQ(h.later[0].first, std::chrono::milliseconds(2000));
  EXPECT_TRUE(main->operations().empty());
  h.later[0].second();
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"show", "set_focus"}));
}

// The one "show" recorded is the test's own; the fallback sees a visible window and adds the focus
// only.
TEST(SetupApp, RevealFallbackOnlyFocusesAWindowThePageRevealed) {
  Harness h;
  auto main = h.shell.fake_window("main");
  main->show();  // the page revealed it first
  auto ctx = h.context();
  setup_app(ctx);
  h.later[0].second();
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"show", "set_focus"}));
}

// The delayed task may come due after the shut-down has begun. It must then do nothing, or it
// would bring back a window that was hidden and destroyed.
TEST(SetupApp, AShutdownBeforeTheFallbackLeavesTheWindowAlone) {
  Harness h;
  auto main = h.shell.fake_window("main");
  auto ctx = h.context();
  auto token = setup_app(ctx);
  // The token that setup_app returned is also the one the shut-down cancels, though the test never
  // passes it on.
  EXPECT_THROW(h.shutdown.run(), test::ShellExited);
  EXPECT_TRUE(token->cancelled());
  auto before = main->operations();
  h.later[0].second();
  EXPECT_EQ(main->operations(), before);
}

TEST(SetupApp, StartupTaskStartsBothLoopsAndAMissingMainWindowIsFine) {
  Harness h(std::vector<std::string>{});
  auto ctx = h.context();
  setup_app(ctx);
  // Setup queues a single task, and the loops start only once that task is run.
  ASSERT_EQ(h.spawned.size(), 1u);
  h.spawned[0]();
  EXPECT_EQ(h.monitors, 1);
  EXPECT_EQ(h.reminders, 1);
  h.later[0].second();  // no main window: nothing to reveal
}

// The first open's passes run on the start-up task, before the page asks for anything; a folder
// that is no workspace is left as it is.
TEST(SetupApp, StartupTaskOpensTheConfiguredWorkspaceOnly) {
  // The two rounds differ only in whether the .kestry folder exists. The database file must appear
  // in the first and must not be created in the second.
  for (const bool initialised : {true, false}) {
    SCOPED_TRACE(initialised ? "initialised" : "no .kestry folder");
    test::TempDir dir("kestry-startup");
    if (initialised) std::filesystem::create_directories(dir.path() / ".kestry");
    ASSERT_TRUE(config::update_app_config(
        [&](config::AppConfig& c) { c.workspace_path = dir.path().string(); }));
    const std::filesystem::path file = dir.path() / ".kestry" / db::kDbFileName;
    Harness h;
    auto ctx = h.context();
    setup_app(ctx);
    ASSERT_EQ(h.spawned.size(), 1u);
    h.spawned[0]();
    EXPECT_EQ(std::filesystem::exists(file), initialised);
    if (initialised) {
      EXPECT_TRUE(db::schema_ensured_paths().contains(
          db::workspace_db_path(dir.path().string()).string()));
    }
    // The loops start in both rounds; they do not depend on a workspace having been opened.
    EXPECT_EQ(h.monitors, 1);
    EXPECT_EQ(h.reminders, 1);
  }
}

}  // namespace
}  // namespace kestry::app
