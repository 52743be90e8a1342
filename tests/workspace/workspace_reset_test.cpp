// Emptying the workspace: what goes, what stays, and what other devices are told.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/workspace_commands.h"
#include "workspace/welcome_page.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// Calls the clear and reset commands by name and checks the rows left in the database, the files
// left in the folder and the kinds of operation recorded for other devices. A test makes a
// workspace, usually fills it, runs a command and compares. Clearing removes rows and leaves files
// alone; resetting also empties the folder, apart from some kept names, and starts again with the
// welcome page.
class WorkspaceReset : public test::WorkspaceCommands {
 protected:
  // Returns void because the fatal ASSERT macros can only be used in such functions. Saving the
  // same page twice still leaves one row for it.
  void fill(const fs::path& root) {
    ASSERT_EQ(call("save_note", Json{{"relativePath", "Page"}, {"content", "#tag text"}}), "ok null");
    ASSERT_EQ(call("save_note", Json{{"relativePath", "Page"}, {"content", "again #tag"}}), "ok null");
    auto conn = db::open_workspace_db(root.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(
        "INSERT INTO tasks (id, title) VALUES ('t', 'T');"
        "INSERT INTO subtasks (id, task_id, title) VALUES ('s', 't', 'S');"
        "INSERT INTO events (id, title, start_time, end_time) VALUES ('e', 'E', 'a', 'b');"
        "INSERT INTO images (id, filename, mime_type, data) VALUES ('i', 'f', 'm', 'd');"
        "INSERT INTO custom_dictionaries (id, name) VALUES ('d', 'D');"
        "INSERT INTO item_pages (item_id, item_type, page_id) VALUES ('t', 'task', 'Page');"));
    // Forgets the operations of the two saves, so that `op_kinds` later lists only what the tested
    // command recorded.
    db::clear_journaled_local_ops();
  }
  // Gives one digit for each table, which stays readable only while every count is below ten. The
  // eight tables before the space are those that clearing empties, and the four after it are those
  // it keeps. "21111111 1111" therefore means two pages, the saved one and one the new workspace
  // already had, and one row in each other table.
  Rows counts(const fs::path& root) {
    return rows(root,
                "SELECT (SELECT count(*) FROM pages) || (SELECT count(*) FROM pages_fts) || "
                "(SELECT count(*) FROM tasks) || (SELECT count(*) FROM subtasks) || "
                "(SELECT count(*) FROM events) || (SELECT count(*) FROM tags) || "
                "(SELECT count(*) FROM item_tags) || (SELECT count(*) FROM _note_shadows) || ' ' || "
                "(SELECT count(*) FROM calendars) || (SELECT count(*) FROM images) || "
                "(SELECT count(*) FROM custom_dictionaries) || (SELECT count(*) FROM item_pages)");
  }
};

TEST_F(WorkspaceReset, NeedsAWorkspace) {
  EXPECT_EQ(call("cmd_clear_database_pages"), "error No active workspace configured");
  EXPECT_EQ(call("cmd_reset_database"), "error No active workspace configured");
  const fs::path root = make_workspace();
  // Now a workspace is configured but its data folder is gone, which gives a different error. The
  // refusal must come before any file is deleted, hence the check on Welcome.md.
  fs::remove_all(root / ".kestry");
  EXPECT_EQ(call("cmd_reset_database"), "error Workspace directory or .kestry does not exist on disk");
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(fs::exists(root / "Welcome.md"));
}

TEST_F(WorkspaceReset, ClearingEmptiesThePagesAndThePlannerOnly) {
  const fs::path root = make_workspace("clear", true);
  fill(root);
  EXPECT_EQ(counts(root), Rows{"21111111 1111"});
  EXPECT_EQ(call("cmd_clear_database_pages"), R"(ok {"success":true})");
  EXPECT_EQ(counts(root), Rows{"00000000 1111"});
  EXPECT_TRUE(fs::exists(root / "Page.md")) << "files stay";
  EXPECT_EQ(op_kinds(), Rows{"clearWorkspacePages"});
}

TEST_F(WorkspaceReset, AFailingDeleteChangesNothing) {
  const fs::path root = make_workspace("stuck");
  fill(root);
  {
    auto conn = db::open_workspace_db(root.string());
    // The trigger makes one delete fail midway. Rows already deleted from other tables must come
    // back, and no operation may be recorded, or other devices would clear pages that are still
    // here.
    ASSERT_TRUE(conn->execute_batch(
        "CREATE TRIGGER keep_events BEFORE DELETE ON events BEGIN SELECT RAISE(ABORT, 'events "
        "are kept'); END"));
  }
  EXPECT_EQ(call("cmd_clear_database_pages"), "error events are kept");
  EXPECT_EQ(counts(root), Rows{"21111111 1111"});
  EXPECT_TRUE(op_kinds().empty());
}

TEST_F(WorkspaceReset, ResetStartsOverWithTheWelcomePage) {
  const fs::path root = make_workspace("reset", true);
  fill(root);
  for (const char* d : {"Notes/deep", ".git", ".obsidian", "node_modules/x"})
    fs::create_directories(root / d);
  test::write_file_text(root / "Plan.md", "plan");
  EXPECT_EQ(call("cmd_reset_database"), R"(ok {"success":true})");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(root)) left.push_back(e.path().filename());
  // A directory iterator gives entries in no fixed order, so the names are sorted before the
  // comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Rows{".git", ".kestry", ".obsidian", "Welcome.md", "node_modules"}));
  EXPECT_EQ(test::read_file_text(root / "Welcome.md"), welcome_page_markdown());
  EXPECT_EQ(rows(root, "SELECT id FROM pages"), Rows{"Welcome"});
  // The order matters: a device that applied the reset after the new page would lose that page
  // again.
  EXPECT_EQ(op_kinds(), (Rows{"resetWorkspace", "upsertNote"}));
}

// Here the workspace is made without the second argument, so the welcome page exists only as a
// database row.
TEST_F(WorkspaceReset, WithoutMirroringNoWelcomeFile) {
  const fs::path root = make_workspace("plain");
  EXPECT_EQ(call("cmd_reset_database"), R"(ok {"success":true})");
  EXPECT_FALSE(fs::exists(root / "Welcome.md"));
  EXPECT_EQ(rows(root, "SELECT id FROM pages"), Rows{"Welcome"});
}

}  // namespace
}  // namespace kestry::workspace
