// When page writes keep a Markdown file, and how the file is replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "common/atomic_file.h"
#include "config/config_store.h"
#include "db/db_test_support.h"
#include "support/file_text.h"
#include "workspace/manifest.h"
#include "workspace/markdown_mirror.h"
#include "workspace/mirroring_mode.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

class Mirroring : public db::test::SeamReset {
 protected:
  // Injected faults are set through free functions and not held by the fixture, so one left over
  // could fail writes in the next test.
  void TearDown() override {
    clear_file_faults_for_tests();
    db::test::SeamReset::TearDown();
  }
  // Replaces the whole map; folders left out of modes lose their entry.
  void set_modes(std::map<std::string, std::string> modes) {
    (void)config::update_app_config(
        [&](config::AppConfig& c) { c.workspace_markdown_mirroring = std::move(modes); });
  }
  // ASSERT_TRUE returns only from this helper, so a test continues after a failed manifest write,
  // though it is marked as failed.
  void set_manifest(const Json& manifest) { ASSERT_TRUE(write_manifest(root(), manifest)); }
  std::string root() const { return ws.path(); }
  db::test::WorkspaceDir ws;
};

TEST_F(Mirroring, TheManifestDecidesBeforeTheConfiguration) {
  set_modes({{root(), "none"}});
  EXPECT_FALSE(is_mirroring_on(root()));
  set_manifest(Json{{"markdownMirroring", "normal"}});
  EXPECT_TRUE(is_mirroring_on(root()));
  set_manifest(Json{{"markdownMirroring", ""}});
  EXPECT_TRUE(is_mirroring_on(root())) << "any mode but \"none\" is on";
  // The configuration has to change to "normal" first: with the earlier "none", falling back would
  // give off.
  set_modes({{root(), "normal"}});
  set_manifest(Json{{"markdownMirroring", true}});
  EXPECT_TRUE(is_mirroring_on(root())) << "a mode that is not a text falls back";
  set_manifest(Json{{"version", 1}});
  EXPECT_EQ(get_markdown_mirroring_mode(root()), "normal");
}

TEST_F(Mirroring, ConfigurationKeysMatchTheSameFolderWrittenDifferently) {
  // The key differs from the query in its separators, its letter case and its trailing separator,
  // and must still match. A folder without an entry gets "none".
  set_modes({{"C:\\Work\\Notes\\", "normal"}});
  EXPECT_EQ(get_markdown_mirroring_mode("C:/work/notes"), "normal");
  EXPECT_EQ(get_markdown_mirroring_mode("C:/work/other"), "none");
  set_modes({});
  EXPECT_EQ(get_markdown_mirroring_mode("C:/work/notes"), "none");
}

TEST_F(Mirroring, AVaultTurnsItOff) {
  // The manifest asks for mirroring, so only the vault can be the reason it is off.
  set_manifest(Json{{"markdownMirroring", "normal"}});
  db::install_vault_setup(std::make_shared<db::test::FakeVaultSetUp>());
  EXPECT_FALSE(is_mirroring_on(root()));
}

TEST_F(Mirroring, FilesAreReplacedWholeAndKeepTheirPermissions) {
  const fs::path file = fs::path(root()) / "deep" / "er" / "Plan.md";
  // The page id becomes the path with .md added, and the missing folders are created on the way.
  auto modified = write_mirror_file(root(), "deep/er/Plan", "first");
  ASSERT_TRUE(modified);
  EXPECT_EQ(test::read_file_text(file), "first");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The write returns the file's modification time in whole milliseconds: 5 s and 250000000 ns
  // would be 5250.
  EXPECT_EQ(*modified, st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1000000);

  // The replacement is a new file renamed over the old one, so it has these permissions only if
  // the write carries them over.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(write_mirror_file(root(), "deep/er/Plan", "second"));
  EXPECT_EQ(test::read_file_text(file), "second");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), "Plan.md") << "no temporary file stays behind";
}

// The replaced files are held only until the worker lets them go: none stays open.
TEST_F(Mirroring, ReplacedFilesAreLetGo) {
  // Counts this process's open descriptors to a replaced Plan.md. Linux adds " (deleted)" to the
  // link target once the file's name is gone.
  const auto held_replaced = [] {
    int held = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      // A descriptor can close between listing and reading it; with an error code that gives an
      // empty path instead of an exception.
      std::error_code ec;
      const std::string target = fs::read_symlink(entry.path(), ec).string();
      if (target.find("Plan.md (deleted)") != std::string::npos) ++held;
    }
    return held;
  };
  for (const char* text : {"first", "second", "third", "fourth"})
    ASSERT_TRUE(write_mirror_file(root(), "Plan", text));
  EXPECT_EQ(test::read_file_text(fs::path(root()) / "Plan.md"), "fourth");
  // Letting go happens on another thread, so the count gets up to about five seconds to reach
  // zero.
  for (int wait = 0; wait < 500 && held_replaced() > 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(held_replaced(), 0);
}

TEST_F(Mirroring, AFailedWriteKeepsTheOldFileAndNoTemporary) {
  const fs::path file = fs::path(root()) / "Plan.md";
  ASSERT_TRUE(write_mirror_file(root(), "Plan", "first"));
  // Each step of the replacement fails in turn. Since the old file is replaced only by the final
  // rename, its text must survive all three.
  for (FileStep step : {FileStep::open, FileStep::write, FileStep::rename}) {
    inject_file_fault_for_tests(step, EIO);
    EXPECT_FALSE(write_mirror_file(root(), "Plan", "second"));
    EXPECT_EQ(test::read_file_text(file), "first");
  }
  for (const auto& entry : fs::directory_iterator(root()))
    EXPECT_TRUE(entry.path().filename() == "Plan.md" || entry.path().filename() == ".kestry")
        << entry.path();
}

TEST_F(Mirroring, RefusedOrUnwritablePathsWriteNothing) {
  // This id would land beside the workspace folder, so it is refused before anything is written
  // there.
  EXPECT_FALSE(write_mirror_file(root(), "../outside", "x"));
  EXPECT_FALSE(fs::exists(fs::path(root()).parent_path() / "outside.md"));
  // A file cannot be renamed over a folder, so this write fails late and has to clean up after
  // itself.
  fs::create_directories(fs::path(root()) / "Taken.md");
  EXPECT_FALSE(write_mirror_file(root(), "Taken", "x"));
  EXPECT_TRUE(fs::is_directory(fs::path(root()) / "Taken.md"));
  // The two entries are .kestry and Taken.md; a third would be a leftover temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace kestry::workspace
