// The workspace watcher over real inotify: what the user does in the folder reaches the front
// end as one "workspace-changed" per burst, tool folders stay quiet, and a lost data folder is
// announced once.
#include "workspace/watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/inotify_notifier.h"
#include "support/workspace_commands.h"

namespace kestry::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Changes real files and judges the watcher by the events the fixture records. Each test makes a
// workspace, lets the events of its set-up pass, keeps their number in `settled_`, and then
// compares only what comes after that mark. Because a burst must give a single event, the tests
// wait for a stretch of silence instead of stopping at the first event. Writing a file also
// creates its parent folders, so one write can be several changes on disk.
void write_file(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class Watcher : public WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    workspace::install_file_notifier_factory(std::make_shared<platform::InotifyNotifierFactory>());
  }
  // The watcher stops first, so that it is not still running while its notifier factory and the
  // base fixture are taken away.
  void TearDown() override {
    workspace::stop_workspace_watcher();
    workspace::install_file_notifier_factory(nullptr);
    WorkspaceCommands::TearDown();
  }

  // A watched workspace whose own set-up writes have settled.
  Path watched_workspace(const std::string& name) {
    const Path root = make_workspace(name);
    // A set-up event that came later than this wait would be counted as the test's own.
    std::this_thread::sleep_for(700ms);
    settled_ = events().size();
    return root;
  }

  // The events since the workspace settled, once `quiet` has passed without a new one (at most
  // `limit` in all).
  std::vector<platform::fake::RecordedEvent> events_after(std::chrono::milliseconds quiet,
                                                          std::chrono::milliseconds limit = 6s) {
    // Polls every 50 ms, and each change in the number of events restarts the quiet period. The
    // early exit needs at least one event past `settled_`, so a test that expects silence waits
    // out the whole limit: with a quiet of 0 ms and a limit of 3 s it takes 3 s, while an unwanted
    // event ends it soon after.
    const auto end = std::chrono::steady_clock::now() + limit;
    size_t seen = events().size();
    auto last_change = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
      const size_t now = events().size();
      if (now != seen) {
        seen = now;
        last_change = std::chrono::steady_clock::now();
      } else if (seen > settled_ && std::chrono::steady_clock::now() - last_change > quiet) {
        break;
      }
    }
    // Copied once, because both iterators below must belong to the same list.
    auto all = events();
    return {all.begin() + static_cast<std::ptrdiff_t>(settled_), all.end()};
  }
  std::vector<std::string> names(const std::vector<platform::fake::RecordedEvent>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.name);
    return out;
  }

  // Index of the first event that belongs to the test; a test with a second phase moves it forward
  // so that earlier events are not compared again.
  size_t settled_ = 0;
};

// Also for a workspace that itself lies in a folder named "build".
TEST_F(Watcher, OneWriteGivesOneChangeWithTheTree) {
  const Path root = watched_workspace("build/ws");
  write_file(root / "Plan.md", "# Plan");
  const auto seen = events_after(2s);
  ASSERT_EQ(names(seen), std::vector<std::string>{"workspace-changed"});
  const Json& payload = seen[0].payload;
  EXPECT_EQ(payload["workspacePath"], root.string());
  EXPECT_EQ(payload["vaultPath"], root.string());
  EXPECT_EQ(payload["isInitialized"], true);
  // The lists stay empty although Plan.md is new: the event does not name the written file.
  EXPECT_EQ(payload["modifiedNotes"], Json::array());
  EXPECT_EQ(payload["renamedNotes"], Json::array());
  EXPECT_EQ(payload["tasksOrEventsChanged"], false);
  EXPECT_EQ(payload["conflictsDetected"], 0);
  EXPECT_TRUE(payload["tree"].is_array());
}

TEST_F(Watcher, ABurstGivesOneChange) {
  const Path root = watched_workspace("ws");
  // A second event within 2 s of the first would be collected as well and make the lists differ.
  for (int i = 0; i < 100; ++i) write_file(root / ("n" + std::to_string(i) + ".md"));
  EXPECT_EQ(names(events_after(2s)), std::vector<std::string>{"workspace-changed"});
}

TEST_F(Watcher, AFileInANewFolderIsSeen) {
  const Path root = watched_workspace("ws");
  // An inotify watch does not cover subfolders, and the file may be written before its new folder
  // is watched, so the change must be noticed even then.
  write_file(root / "Projects" / "Deep" / "x.md");
  EXPECT_EQ(names(events_after(2s)), std::vector<std::string>{"workspace-changed"});
  // The new folders are watched from now on.
  settled_ = events().size();
  write_file(root / "Projects" / "Deep" / "y.md");
  EXPECT_EQ(names(events_after(2s)), std::vector<std::string>{"workspace-changed"});
}

TEST_F(Watcher, ToolFoldersTemporaryAndWriteAheadFilesStayQuiet) {
  const Path root = watched_workspace("ws");
  for (const char* path :
       {"node_modules/pkg/index.js", ".git/HEAD", ".svelte-kit/k.js", "target/debug/app",
        "build/out.o", "draft.md.tmp", ".kestry/kestry (2).db-wal", ".kestry/kestry (2).db-shm",
        ".kestry/x.tmp", ".kestry/notes.txt"}) {
    write_file(root / path);
  }
  EXPECT_TRUE(events_after(0ms, 3s).empty());
}

TEST_F(Watcher, LosingTheDataFolderIsAnnouncedOnce) {
  const Path root = watched_workspace("ws");
  fs::remove_all(root / ".kestry");
  const auto seen = events_after(2s);
  ASSERT_EQ(names(seen), (std::vector<std::string>{"workspace-invalidated", "workspace-changed"}));
  EXPECT_EQ(seen[0].payload,
            (Json{{"exists", true}, {"hasKestry", false}, {"workspacePath", root.string()}}));
  // The whole object is compared, so the lists of an ordinary change must be absent here.
  EXPECT_EQ(seen[1].payload, (Json{{"tree", Json::array()},
                                   {"workspacePath", root.string()},
                                   {"vaultPath", root.string()},
                                   {"isInitialized", false}}));
  settled_ = events().size();
  // A plain note normally gives an event; after the loss it must give none.
  write_file(root / "After.md");
  EXPECT_TRUE(events_after(0ms, 2500ms).empty());
}

}  // namespace
}  // namespace kestry::test
