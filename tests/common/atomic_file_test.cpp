/*
 * Replaces files through a temporary file and makes single steps fail, either by an injected fault
 * or by a real condition on disk. After a failure the tests look at three things: the reported
 * step or message, whether the target holds the old or the new text, and whether a temporary file
 * is left in the folder. The fixture gives each test its own folder and clears injected faults,
 * which live outside the fixture. Faults must be armed right before the call under test, because
 * the next call that reaches the step uses them up.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Directory iteration has no set order, so the names are sorted before they are compared with a
// fixed list. Storing a path as std::string relies on paths being char-based, as they are on
// POSIX.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFile : public testing::Test {
 protected:
  // A test that stops at an ASSERT before its fault has fired would otherwise pass the fault on to
  // the next test.
  void TearDown() override { clear_file_faults_for_tests(); }
  test::TempDir dir_;
  // Must stay below dir_, since members are initialized in declaration order and this one reads
  // dir_.
  fs::path target_ = dir_.path() / "config.json";
};

// The contents go from long to short to empty, so bytes left over from an earlier version would
// show.
TEST_F(AtomicFile, CreatesAndReplacesLeavingOnlyTheTarget) {
  ASSERT_TRUE(atomic_replace_file(target_, "first version, the longer one").ok());
  EXPECT_EQ(read_all(target_), "first version, the longer one");
  ASSERT_TRUE(atomic_replace_file(target_, "second").ok());
  EXPECT_EQ(read_all(target_), "second");
  ASSERT_TRUE(atomic_replace_file(target_, "").ok());
  EXPECT_EQ(read_all(target_), "");
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"config.json"});
}

TEST_F(AtomicFile, FailedStepKeepsOldContentAndRemovesTheTemporaryFile) {
  struct Case {
    FileStep step;
    int errnum;
    std::string message_start;
  };
  // These are the steps up to and including the rename, so a failure in one of them must leave the
  // old text in place.
  const std::vector<Case> cases = {
      {FileStep::open, EACCES, "Failed to create temporary file for "},
      {FileStep::write, ENOSPC, "Failed to write temporary file for "},
      {FileStep::sync, EIO, "Failed to flush temporary file for "},
      {FileStep::rename, EBUSY, "Failed to replace "},
  };
  ASSERT_TRUE(atomic_replace_file(target_, "old").ok());
  for (const auto& c : cases) {
    inject_file_fault_for_tests(c.step, c.errnum);
    Status s = atomic_replace_file(target_, "new");
    ASSERT_FALSE(s.ok()) << c.message_start;
    // The message names the target, not the temporary file, and ends with the system's text for
    // the error number.
    EXPECT_EQ(s.message(), c.message_start + target_.string() + ": " +
                               describe_os_error(std::error_code(c.errnum, std::system_category())));
    EXPECT_EQ(read_all(target_), "old") << c.message_start;
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"config.json"}) << c.message_start;
  }
  // Each fault fired once: the next replace goes through.
  EXPECT_TRUE(atomic_replace_file(target_, "new").ok());
  EXPECT_EQ(read_all(target_), "new");
}

TEST_F(AtomicFile, SyncsTheFolderAfterTheRename) {
  // The folder is flushed after the rename, so this failure is reported although the new text is
  // already in place. A caller must not read a failed status as proof that the old content
  // survived.
  inject_file_fault_for_tests(FileStep::sync_directory, EIO);
  Status s = atomic_replace_file(target_, "new");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "Failed to flush the folder of " + target_.string() +
                             ": Input/output error (os error 5)");
  EXPECT_EQ(read_all(target_), "new");
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"config.json"});
}

TEST_F(AtomicFile, RealRenameFailureRemovesTheTemporaryFile) {
  // A plain file cannot be renamed onto a directory, so the rename step fails here without an
  // injected fault.
  fs::create_directory(target_);
  std::ofstream(target_ / "inside") << "x";
  Status s = atomic_replace_file(target_, "new");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message().rfind("Failed to replace ", 0), 0u) << s.message();
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"config.json"});

  // Parent folders are not created on demand: opening the temporary file fails, and the message
  // still gives the path the caller asked for.
  Status missing_folder = atomic_replace_file(dir_.path() / "no" / "file", "x");
  EXPECT_EQ(missing_folder.message(), "Failed to create temporary file for " +
                                          (dir_.path() / "no" / "file").string() +
                                          ": No such file or directory (os error 2)");
}

TEST_F(AtomicFile, KeepsThePermissionsOfTheTarget) {
  ASSERT_TRUE(atomic_replace_file(target_, "old").ok());
  // The new content arrives in a newly created file, so the mode has to be carried over from the
  // old target. Owner-only access differs from the mode that a common umask gives, which makes a
  // lost mode visible.
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(atomic_replace_file(target_, "new").ok());
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFile, ConcurrentReplacesNeverTearOrLeaveTemporaries) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own letter and its own length: thread 0 writes 4096 times 'a', thread
      // 7 writes 4103 times 'h'. A mix of two writers would therefore show in the letters or in
      // the length.
      const std::string body(4096 + t, static_cast<char>('a' + t));
      for (int i = 0; i < 25; ++i) EXPECT_TRUE(atomic_replace_file(target_, body).ok());
    });
  }
  for (auto& thread : threads) thread.join();
  const std::string last = read_all(target_);
  ASSERT_GE(last.size(), 4096u);
  // Which thread comes last is left open. The first letter tells what the rest must be: 'c' calls
  // for 4096 + 2 = 4098 bytes, all of them 'c'.
  EXPECT_EQ(last, std::string(last.size(), last[0]));
  EXPECT_EQ(last.size(), 4096u + (last[0] - 'a'));
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"config.json"});
}

TEST_F(AtomicFile, StepsReportTheirOwnFailures) {
  const fs::path file = dir_.path() / "plain.txt";
  // The single steps return an optional failure or an error code, so false means success here, the
  // reverse of Status::ok().
  ASSERT_FALSE(write_file_synced(file, "a longer first text"));
  ASSERT_FALSE(write_file_synced(file, "short"));
  EXPECT_EQ(read_all(file), "short");  // truncated, not overwritten in place

  for (FileStep step : {FileStep::open, FileStep::write, FileStep::sync}) {
    inject_file_fault_for_tests(step, ENOSPC);
    auto failure = write_file_synced(file, "x");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, step);
    EXPECT_EQ(failure->code.value(), ENOSPC);
  }
  auto no_folder = write_file_synced(dir_.path() / "no" / "file", "x");
  ASSERT_TRUE(no_folder.has_value());
  EXPECT_EQ(no_folder->step, FileStep::open);
  EXPECT_EQ(no_folder->code.value(), ENOENT);

  EXPECT_EQ(rename_replace(dir_.path() / "missing", file).value(), ENOENT);
  inject_file_fault_for_tests(FileStep::rename, EXDEV);
  // The first rename uses up the fault and leaves the file where it was, which is why the same
  // call succeeds on the next line.
  EXPECT_EQ(rename_replace(file, dir_.path() / "moved").value(), EXDEV);
  EXPECT_FALSE(rename_replace(file, dir_.path() / "moved"));
  // The "x" comes from the loop above: its sync case failed after the byte had been written, and
  // this direct write does not restore the earlier text.
  EXPECT_EQ(read_all(dir_.path() / "moved"), "x");

  EXPECT_FALSE(fsync_directory(dir_.path()));
  EXPECT_EQ(fsync_directory(dir_.path() / "missing").value(), ENOENT);
  EXPECT_EQ(describe_os_error(std::error_code(ENOSPC, std::system_category())),
            "No space left on device (os error 28)");
}

TEST_F(AtomicFile, EachFlushReachesItsOwnSteps) {
  struct Case {
    Flush flush;
    FileStep step;
    bool fails;
  };
  // The last column says whether the flush mode reaches the step at all, since a fault at a
  // skipped step has no effect. Flush::file skips the folder flush, and Flush::nothing skips both
  // flushes but still opens, writes and renames.
  const std::vector<Case> cases = {
      {Flush::file_and_folder, FileStep::sync, true},
      {Flush::file_and_folder, FileStep::sync_directory, true},
      {Flush::file, FileStep::sync, true},
      {Flush::file, FileStep::sync_directory, false},
      {Flush::nothing, FileStep::open, true},
      {Flush::nothing, FileStep::write, true},
      {Flush::nothing, FileStep::rename, true},
      {Flush::nothing, FileStep::sync, false},
      {Flush::nothing, FileStep::sync_directory, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string label = "case " + std::to_string(n++);
    // Runs before the fault is armed, because this call goes through the same steps and would use
    // the fault up.
    ASSERT_TRUE(atomic_replace_file(target_, "old").ok()) << label;
    inject_file_fault_for_tests(c.step, EIO);
    auto failure = replace_file(target_, "new", c.flush);
    // Where the mode skips the step, the fault is still armed and would hit the setup call of the
    // next round.
    clear_file_faults_for_tests();
    EXPECT_EQ(failure.has_value(), c.fails) << label;
    if (failure) EXPECT_EQ(failure->step, c.step) << label;
    // A folder flush fails after the rename, so that case ends with "new" despite the failure,
    // while a failed file flush ends with "old".
    const bool replaced = !c.fails || c.step == FileStep::sync_directory;
    EXPECT_EQ(read_all(target_), replaced ? "new" : "old") << label;
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"config.json"}) << label;
  }
}

TEST_F(AtomicFile, UnflushedReplaceWordsItsFailuresAndKeepsPermissions) {
  ASSERT_TRUE(replace_file_unflushed(target_, "old").ok());
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(replace_file_unflushed(target_, "new").ok());
  EXPECT_EQ(read_all(target_), "new");
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  inject_file_fault_for_tests(FileStep::write, ENOSPC);
  EXPECT_EQ(replace_file_unflushed(target_, "newer").message(),
            "Failed to write temporary file for " + target_.string() +
                ": No space left on device (os error 28)");
  EXPECT_EQ(read_all(target_), "new");
}

TEST_F(AtomicFile, ReadTellsAMissingFileFromAnUnreadableOne) {
  // The result has two levels: the outer one tells of a read error, the inner one of whether the
  // file exists. A missing file is thus a success with nothing inside.
  auto missing = read_file_if_present(target_);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(atomic_replace_file(target_, "text").ok());
  auto read = read_file_if_present(target_);
  ASSERT_TRUE(read && read->has_value());
  EXPECT_EQ((*read)->bytes, "text");
  EXPECT_EQ((*read)->identity, identify_file(target_));
  ASSERT_TRUE(atomic_replace_file(target_, "text").ok());
  // The bytes are the same both times, so the identity follows the file itself and not its
  // content.
  EXPECT_NE((*read)->identity, identify_file(target_)) << "a replaced file is another file";

  // A directory, or a path below a plain file, counts as an error and not as a missing file.
  EXPECT_EQ(read_file_if_present(dir_.path()).message(), "Is a directory (os error 21)");
  EXPECT_EQ(read_file_if_present(target_ / "below").message(), "Not a directory (os error 20)");
  EXPECT_EQ(identify_file(dir_.path()), std::nullopt);
}

}  // namespace
}  // namespace kestry
