// Replays of outside changes from the watcher and the focus refresh: what they send, and that
// a background replay gives way to one in progress.
#include "workspace/outside_replay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "db/outside_changes.h"
#include "db/replay_lock.h"
#include "platform/fake/scripted_file_notifier.h"
#include "support/workspace_commands.h"
#include "workspace/watcher.h"

namespace kestry::test {
namespace {

using namespace std::chrono_literals;

// Another device's op-log waits and its replay applies three operations.
class PendingOplog final : public db::OutsideChanges {
 public:
  Status ingest(const std::string&, const db::Connection&, bool, db::WriteLockToken) override {
    return {};
  }
  // Returns the same fixed report each time and notes the call, so a test can compare the event
  // payload with known values and see how often a replay really ran.
  Result<db::SyncApplyReport> ingest_reporting(const std::string&, const db::Connection&,
                                               bool resume, db::WriteLockToken) override {
    ++replays;
    last_resume = resume;
    db::SyncApplyReport report;
    report.ops_applied = 3;
    report.modified_notes = {"Plan"};
    report.renamed_notes = {{"Old", "New"}};
    report.tasks_or_events_changed = true;
    report.conflicts_recorded = 2;
    return report;
  }
  bool has_unread_oplogs(const std::string&) override { return pending; }

  // The watcher replays away from the test's thread, so these fields are atomic.
  std::atomic<bool> pending{true};
  std::atomic<int> replays{0};
  std::atomic<bool> last_resume{false};
};

class OutsideReplay : public WorkspaceCommands {
 protected:
  void TearDown() override {
    // The watcher stops first, so it cannot replay while the notifier factory and the outside
    // changes are being taken away.
    workspace::stop_workspace_watcher();
    workspace::install_file_notifier_factory(nullptr);
    db::install_outside_changes(nullptr);
    WorkspaceCommands::TearDown();
  }
  // The fixture keeps its own share, so the counters stay readable after installation.
  std::shared_ptr<PendingOplog> oplog_ = std::make_shared<PendingOplog>();
};

TEST_F(OutsideReplay, TheFocusRefreshSendsWhatTheReplayApplied) {
  const Path root = make_workspace();
  // Installed only once the workspace is open, so opening it cannot add to the replay count
  // expected to be 1 at the end.
  db::install_outside_changes(oplog_);
  const size_t before = events().size();
  workspace::emit_workspace_snapshot(h_.fakes.shell);
  ASSERT_EQ(events().size(), before + 1);
  const Json payload = events().back().payload;
  EXPECT_EQ(events().back().name, "workspace-changed");
  EXPECT_EQ(payload["modifiedNotes"], Json::array({"Plan"}));
  // Each rename travels as a two-item array, old name first.
  EXPECT_EQ(payload["renamedNotes"], Json::array({Json::array({"Old", "New"})}));
  EXPECT_EQ(payload["tasksOrEventsChanged"], true);
  EXPECT_EQ(payload["conflictsDetected"], 2);
  EXPECT_EQ(payload["workspacePath"], root.string());
  EXPECT_TRUE(oplog_->last_resume);

  // Nothing detected: no replay, nothing sent.
  oplog_->pending = false;
  // The check for unread logs now answers false, so the refresh must stop before replaying: the
  // counter stays at 1.
  workspace::emit_workspace_snapshot(h_.fakes.shell);
  EXPECT_EQ(events().size(), before + 1);
  EXPECT_EQ(oplog_->replays, 1);
}

TEST_F(OutsideReplay, ABackgroundReplayGivesWayToOneInProgress) {
  make_workspace();
  db::install_outside_changes(oplog_);
  {
    // The lock is held by this same thread until the block ends. A replay that waited for it would
    // hang the test, so it has to try, give up and report nothing applied.
    auto in_progress = db::wait_for_replay_lock();
    EXPECT_FALSE(
        workspace::replay_outside_changes(config::app_config_snapshot()->workspace_path.value())
            .applied);
    EXPECT_EQ(oplog_->replays, 0);
  }
  EXPECT_TRUE(
      workspace::replay_outside_changes(config::app_config_snapshot()->workspace_path.value())
          .applied);
}

TEST_F(OutsideReplay, TheWatcherReplaysOnAQuietWakeAndOnAnError) {
  auto notifier = std::make_shared<platform::fake::ScriptedFileNotifier>();
  // The factory must be in place before the workspace is made, because making it starts the
  // watcher, as the next check shows.
  workspace::install_file_notifier_factory(notifier);
  make_workspace();
  ASSERT_TRUE(notifier->live());
  const size_t before = events().size();
  db::install_outside_changes(oplog_);
  // The notice names no path and carries only an error text; the watcher must still look for
  // outside changes.
  ASSERT_TRUE(notifier->deliver(platform::FileNotice{{}, "notifier failed"}));
  // The watcher may wait for a quiet moment before replaying, so the event gets up to four
  // seconds.
  const auto end = std::chrono::steady_clock::now() + 4s;
  while (events().size() == before && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  // Asserted, not expected, because the next line reads the event at this index.
  ASSERT_GT(events().size(), before);
  EXPECT_EQ(events()[before].payload["conflictsDetected"], 2);
}

TEST_F(OutsideReplay, StartingAnswersTheNotifiersFailureAndSkipsNonWorkspaces) {
  auto notifier = std::make_shared<platform::fake::ScriptedFileNotifier>();
  workspace::install_file_notifier_factory(notifier);
  const Path root = make_workspace();
  notifier->fail_next_start("inotify watch limit reached");
  // The watcher already runs from making the workspace. Starting it again ends the old one, so
  // after the failed start nothing is live.
  const Status started = workspace::start_workspace_watcher(h_.fakes.shell, root.string());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.message(), "inotify watch limit reached");
  EXPECT_FALSE(notifier->live());
  // A folder that is no workspace counts as success, yet no notifier is started for it.
  EXPECT_TRUE(workspace::start_workspace_watcher(h_.fakes.shell, (dir() / "plain").string()));
  EXPECT_FALSE(notifier->live());
}

}  // namespace
}  // namespace kestry::test
