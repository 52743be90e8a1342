// Writers record their sync operation inside their own transaction: an append that fails rolls
// the change back and the command answers the error, so no change is stored that does not
// travel; a made change leaves exactly one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/workspace_commands.h"
#include "sync/device_id.h"
#include "sync/local_op_recorder.h"
#include "sync/oplog_appender.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "sync_test_support.h"

namespace kestry::sync {
namespace {

class RecordedWrites : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    // The log is installed before the workspace is made, so the commands the tests call find it in
    // place.
    install_sync_op_log();
    root_ = make_workspace();
  }
  // Counts the entries in this device's current file that decode without a key, so a piece of a
  // frame left by a short append does not add to the number.
  std::size_t frames() {
    const auto file = current_oplog_file(oplog_directory(root_), get_or_create_device_id());
    return decode_oplog_frames(test::file_bytes(file), {}).entries.size();
  }
  Path root_;
};

TEST_F(RecordedWrites, AFailedAppendRollsTheChangeBackAndAnswersTheError) {
  ASSERT_EQ(call("create_note", Json{{"relativePath", "Plan"}, {"isFolder", false}}), "ok null");
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Plan"}, {"content", "kept"}}), "ok null");
  // Covers the two commands above, so the cases compare against a count that is not zero.
  const std::size_t before = frames();
  struct Case {
    const char* name;
    std::string command;
    Json args;
    std::string check;  // a query whose rows must not change
  };
  const std::vector<Case> cases = {
      {"Save", "save_note", Json{{"relativePath", "Plan"}, {"content", "lost"}},
       "SELECT content FROM pages WHERE id = 'Plan'"},
      {"Create", "create_note", Json{{"relativePath", "New"}, {"isFolder", false}},
       "SELECT id FROM pages ORDER BY id"},
      {"Folder", "create_note", Json{{"relativePath", "Box"}, {"isFolder", true}},
       "SELECT id FROM pages ORDER BY id"},
      {"Rename", "rename_note", Json{{"oldRelativePath", "Plan"}, {"newRelativePath", "Moved"}},
       "SELECT id FROM pages ORDER BY id"},
      {"Delete", "delete_note", Json{{"relativePath", "Plan"}}, "SELECT id FROM pages ORDER BY id"},
      {"Task", "create_scoped_task", Json{{"task", {{"title", "t"}}}}, "SELECT id FROM tasks"},
  };
  // The cases share one workspace and each relies on the one before having left nothing behind:
  // Delete, for example, needs "Plan" still at its old path after the failed Rename.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto rows_before = rows(root_, test.check);
    // Set again for each case, since every command needs its own failing append.
    inject_short_append_for_tests(3);
    const std::string answer = call(test.command, test.args);
    EXPECT_TRUE(answer.starts_with("error Failed to append to op-log ")) << answer;
    EXPECT_EQ(rows(root_, test.check), rows_before);
    EXPECT_EQ(frames(), before);
  }
  // A database rollback does not undo a directory made on disk, so the folder is checked
  // separately.
  EXPECT_FALSE(std::filesystem::exists(root_ / "Box"));
  EXPECT_EQ(rows(root_, "SELECT content FROM pages WHERE id = 'Plan'"),
            std::vector<std::string>{"kept"});
}

TEST_F(RecordedWrites, EveryMadeChangeLeavesOneFrame) {
  // Measured rather than taken as zero, so frames written while the workspace was set up do not
  // matter.
  const std::size_t start = frames();
  ASSERT_EQ(call("create_note", Json{{"relativePath", "Plan"}, {"isFolder", false}}), "ok null");
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Plan"}, {"content", "x"}}), "ok null");
  ASSERT_EQ(call("rename_note", Json{{"oldRelativePath", "Plan"}, {"newRelativePath", "Moved"}}),
            "ok null");
  ASSERT_EQ(call("delete_note", Json{{"relativePath", "Moved"}}), "ok null");
  // Create, save, rename and delete give one frame each.
  EXPECT_EQ(frames(), start + 4);
  // The device's own operations are marked as applied too, so this table has to hold as many rows
  // as the file has frames.
  EXPECT_EQ(rows(root_, "SELECT CAST(COUNT(*) AS TEXT) FROM _sync_applied_ops"),
            std::vector<std::string>{std::to_string(start + 4)});
}

}  // namespace
}  // namespace kestry::sync
