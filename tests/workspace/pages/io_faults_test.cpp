// Saves and renames on a disk that fails: every write or sync of the database, in turn, fails
// as a full or failing disk would (a VFS shim), and every step of the file writes fails through
// the file-write hook. Each trial answers an error or success, and leaves the old state or the
// new one: rows and files agree, and no mirror file runs ahead of its row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "support/fault_vfs.h"
#include "support/workspace_commands.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// Finds how many database writes and syncs one clean save or rename makes, then repeats the
// command with the first of them failing, then the second, and so on. After each trial the answer
// decides which state must be on disk: success means the new one, an error the old one. The trials
// run on one workspace, so each starts from what the last one left. File-write faults are tried
// after the database faults, through a separate hook.
struct Fault {
  const char* name;
  bool sync;
  int code;
};
// The sync flag picks which counter a trial runs over, and the code is the SQLite error the shim
// returns. With 3 writes and 2 syncs this table would make 3 + 3 + 2 = 8 trials.
const Fault kFaults[] = {
    {"write, disk full", false, SQLITE_FULL},
    {"write, I/O error", false, SQLITE_IOERR_WRITE},
    {"sync, I/O error", true, SQLITE_IOERR_FSYNC},
};

class IoFaults : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    // SQLite binds a connection to its VFS when it is opened, so the shim goes in before the base
    // class or make_workspace can open a database.
    test::FaultVfs::install();
    WorkspaceCommands::SetUp();
    root_ = make_workspace("io", /*mirroring=*/true);
    drop_welcome_page(root_);
  }
  void TearDown() override {
    // Both kinds of fault are global to the process, so they are cleared before the base class
    // tears down and before another test runs.
    test::FaultVfs::count();
    clear_file_faults_for_tests();
    WorkspaceCommands::TearDown();
  }
  std::string save(const std::string& id, const std::string& text) {
    return call("save_note", Json{{"relativePath", id}, {"content", text}});
  }
  std::string rename(const std::string& from, const std::string& to) {
    return call("rename_note", Json{{"oldRelativePath", from}, {"newRelativePath", to}});
  }
  Rows ids() { return rows(root_, "SELECT id FROM pages ORDER BY id"); }
  // Accepts success or an error answer and nothing else; which of the two came back is left for
  // the caller to act on.
  static bool answered(const std::string& answer) {
    return answer == "ok null" || answer.starts_with("error ");
  }
  // The page's row, and its mirror file, which holds the row's text or an older one (a mirror
  // is best-effort) but never a newer one.
  void expect_page(const std::string& text, const std::vector<std::string>& older) {
    // Comparing with a one-element list also demands that the row exists; a lost page would give
    // an empty list.
    EXPECT_EQ(rows(root_, "SELECT content FROM pages WHERE id = 'P'"), Rows{text});
    const std::string mirror = test::read_file_text(root_ / "P.md");
    bool known = mirror.find(text) != std::string::npos;
    for (const std::string& old : older) known = known || mirror.find(old) != std::string::npos;
    EXPECT_TRUE(known) << "mirror: " << mirror;
    // A failed write must not leave its temporary file behind. The mirror of P lies directly in
    // the root, so a flat listing is enough.
    for (const auto& entry : fs::directory_iterator(root_))
      EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
  fs::path root_;
};

TEST_F(IoFaults, EveryFailingWriteOfASaveLeavesTheOldPageOrTheNew) {
  ASSERT_EQ(save("P", "v0"), "ok null");
  // Starts a counting run with no fault set. The save of v1 updates an existing page, as the
  // trials below do, so its counts fit them; the first save had to insert the row.
  test::FaultVfs::count();
  ASSERT_EQ(save("P", "v1"), "ok null");
  const int64_t writes = test::FaultVfs::writes();
  const int64_t syncs = test::FaultVfs::syncs();
  ASSERT_GT(writes, 0);
  std::vector<std::string> saved = {"v0", "v1"};
  int version = 1;
  int fired = 0;
  int refused = 0;
  for (const Fault& fault : kFaults) {
    for (int64_t n = 1; n <= (fault.sync ? syncs : writes); ++n) {
      SCOPED_TRACE(std::string(fault.name) + " #" + std::to_string(n));
      // Each trial writes a text of its own, starting at v2, so the row and the mirror show which
      // save they come from.
      const std::string next = "v" + std::to_string(++version);
      if (fault.sync) test::FaultVfs::fail_sync(n, fault.code);
      else test::FaultVfs::fail_write(n, fault.code);
      const std::string answer = save("P", next);
      // Read before count() starts a new run. A trial need not fire, so only the sum is tested, to
      // show that the shim was in use at all.
      fired += test::FaultVfs::fired() ? 1 : 0;
      refused += answer == "ok null" ? 0 : 1;
      test::FaultVfs::count();
      ASSERT_TRUE(answered(answer)) << answer;
      // A refused text is not added, so saved.back() stays the last accepted one, and a row
      // holding the refused text fails the check below.
      if (answer == "ok null") saved.push_back(next);
      expect_page(saved.back(), saved);
    }
  }
  EXPECT_GT(fired, 0);
  EXPECT_GT(refused, 0) << "a failed database write is answered";
  std::cerr << "save: " << writes << " writes, " << syncs << " syncs, " << fired
            << " faults fired, " << refused << " errors\n";
  // Here the row must move on although its mirror could not be written. The text is therefore
  // added to saved whatever the file did, and the mirror may still hold an older one.
  for (FileStep step : {FileStep::open, FileStep::write, FileStep::rename}) {
    const std::string next = "v" + std::to_string(++version);
    inject_file_fault_for_tests(step, ENOSPC);
    EXPECT_EQ(save("P", next), "ok null") << "the mirror is best-effort";
    clear_file_faults_for_tests();
    saved.push_back(next);
    expect_page(next, saved);
  }
}

TEST_F(IoFaults, EveryFailingWriteOfARenameLeavesTheOldNamesOrTheNew) {
  // A page and a folder of the same name: a rename has to move Folder.md and the directory Folder,
  // and change two rows, so a half-done move would show.
  ASSERT_EQ(save("Folder", "page"), "ok null");
  ASSERT_EQ(save("Folder/a", "text"), "ok null");
  std::string at = "Folder";
  // Reads the current value of at, so successful trials go back and forth between the two names
  // and need no new pages.
  const auto other = [&] { return at == "Folder" ? std::string("Moved") : std::string("Folder"); };
  const auto expect_at = [&](const std::string& name) {
    EXPECT_EQ(ids(), (Rows{name, name + "/a"}));
    EXPECT_TRUE(fs::exists(root_ / (name + ".md")));
    EXPECT_EQ(test::read_file_text(root_ / name / "a.md"), "text");
    // The other name must be gone both as a folder and as a page file; a copy left there would
    // mean the move was done only in part.
    const std::string gone = name == "Folder" ? "Moved" : "Folder";
    EXPECT_FALSE(fs::exists(root_ / gone));
    EXPECT_FALSE(fs::exists(root_ / (gone + ".md")));
  };
  test::FaultVfs::count();
  ASSERT_EQ(rename(at, other()), "ok null");
  at = other();
  const int64_t writes = test::FaultVfs::writes();
  const int64_t syncs = test::FaultVfs::syncs();
  ASSERT_GT(writes, 0);
  int fired = 0;
  int refused = 0;
  for (const Fault& fault : kFaults) {
    for (int64_t n = 1; n <= (fault.sync ? syncs : writes); ++n) {
      SCOPED_TRACE(std::string(fault.name) + " #" + std::to_string(n));
      if (fault.sync) test::FaultVfs::fail_sync(n, fault.code);
      else test::FaultVfs::fail_write(n, fault.code);
      const std::string answer = rename(at, other());
      fired += test::FaultVfs::fired() ? 1 : 0;
      refused += answer == "ok null" ? 0 : 1;
      test::FaultVfs::count();
      ASSERT_TRUE(answered(answer)) << answer;
      // Only a successful answer flips the name. After an error expect_at looks for the old name
      // in the rows and in the files alike.
      if (answer == "ok null") at = other();
      expect_at(at);
    }
  }
  EXPECT_GT(fired, 0);
  EXPECT_GT(refused, 0) << "a failed database write is answered";
  std::cerr << "rename: " << writes << " writes, " << syncs << " syncs, " << fired
            << " faults fired, " << refused << " errors\n";
  // Unlike the mirror of a save, a file that cannot be moved makes the rename fail. Only the start
  // of the message is compared, since more text follows it.
  inject_file_fault_for_tests(FileStep::rename, EIO);
  EXPECT_TRUE(rename(at, other()).starts_with("error Failed to move "));
  clear_file_faults_for_tests();
  expect_at(at);
}

}  // namespace
}  // namespace kestry
