// What each notice means for the watcher: tool folders by component below the root, the data
// folder's own files, errors and a lost workspace.
#include "workspace/watch_filter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

class WatchFilter : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_ / ".kestry"); }
  std::optional<bool> signal_of(const std::string& relative) {
    return filter_watch_event(root_.string(),
                              platform::FileNotice{{(root_ / relative).string()}, std::nullopt});
  }

  test::TempDir dir_;
  // The workspace lies in a folder named "build": only components below it count.
  fs::path root_ = dir_.path() / "build" / "target" / "ws";
};

TEST_F(WatchFilter, PathsOutsideTheDataFolder) {
  struct Case {
    const char* path;
    std::optional<bool> signal;
  } cases[] = {
      {"Plan.md", true},
      {"Projects/Deep/x.md", true},
      {"rebuild/notes.md", true},
      {"my.target.md", true},
      {"node_modules/a/b.js", std::nullopt},
      {"sub/.git/HEAD", std::nullopt},
      {".svelte-kit/x", std::nullopt},
      {"code/target/debug", std::nullopt},
      {"build", std::nullopt},
      {"draft.md.tmp", std::nullopt},
      {"notes.kestry-old/x.md", true},
  };
  for (const Case& c : cases) EXPECT_EQ(signal_of(c.path), c.signal) << c.path;
}

TEST_F(WatchFilter, PathsInsideTheDataFolder) {
  struct Case {
    const char* path;
    std::optional<bool> signal;
  } cases[] = {
      {".kestry/kestry (2).db", false},
      {".kestry/Kestry-Conflict.DB", false},
      {".kestry/kestry.db", std::nullopt},  // this process never wrote it as an image
      {".kestry/kestry.db-wal", std::nullopt},
      {".kestry/kestry.db-shm", std::nullopt},
      {".kestry/kestry (2).db.tmp", std::nullopt},
      {".kestry/oplogs/dev_a.oplog", std::nullopt},  // nothing unread
      {".kestry/workspace.json", std::nullopt},
      {".kestry/blobs/ab.blob", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(signal_of(c.path), c.signal) << c.path;
}

TEST_F(WatchFilter, ErrorsAndALostWorkspaceSendFalseAndAnEmptyNoticeTrue) {
  EXPECT_EQ(filter_watch_event(root_.string(), platform::FileNotice{{}, "queue overflow"}), false);
  EXPECT_EQ(filter_watch_event(root_.string(), platform::FileNotice{}), true);
  // A new folder comes with what it already held: one real file is enough.
  const platform::FileNotice new_folder{
      {(root_ / "n").string(), (root_ / "n/a.tmp").string(), (root_ / "n/a.md").string()},
      std::nullopt};
  EXPECT_EQ(filter_watch_event(root_.string(), new_folder), true);
  fs::remove_all(root_ / ".kestry");
  EXPECT_EQ(signal_of(".kestry"), false);
}

}  // namespace
}  // namespace kestry::workspace
